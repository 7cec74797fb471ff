// Showing, hiding, moving, minimising, restoring and destroying a window: the messages each sends
// and the state it leaves.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "message_recorder.h"

namespace win32_test {
namespace {

constexpr const char* kActivationZOrder =
    "Windows sends a second WM_WINDOWPOSCHANGING for the z-order change of the activation; "
    "Wine and winport do not";
constexpr const char* kFrameOutside =
    "winport's client area is the size and position asked for (the X11 window manager "
    "draws the frame outside it); on Windows they include the frame";
constexpr const char* kIconPosition =
    "Windows parks a minimised window at (-32000, -32000), and so does Wine for managed "
    "windows; Wine set to leave windows unmanaged (X11 Driver, Managed=N) puts it at the bottom "
    "of the screen";
constexpr const char* kRestoreReactivates =
    "Wine sends WM_ACTIVATE again to a restored window that stayed active while minimised";

// ShowWindow(SW_SHOW) on an overlapped window never shown: shown, activated, and the size
// messages held back since creation.
const std::vector<ExpectedMessage> kFirstShow = {
    {WM_SHOWWINDOW, kSent | kWParam, TRUE},
    {WM_WINDOWPOSCHANGING},
    {WM_WINDOWPOSCHANGING, kOptional, 0, 0, kActivationZOrder},
    {WM_ACTIVATEAPP, kWParam, TRUE},
    {WM_NCACTIVATE, kWParam, TRUE},
    {WM_ACTIVATE, kWParam, WA_ACTIVE},
    {WM_SETFOCUS, kWParam, 0},
    {WM_WINDOWPOSCHANGED},
    {WM_SIZE, kSent | kWParam | kWinportLParam, SIZE_RESTORED, MAKELPARAM(320, 240), kFrameOutside},
    {WM_MOVE, kSent | kWinportLParam, 0, MAKELPARAM(40, 30), kFrameOutside},
};

// Shown again after being hidden: no size messages this time, not even from the default handling.
const std::vector<ExpectedMessage> kShowAgain = {
    {WM_SHOWWINDOW, kWParam, TRUE},
    {WM_WINDOWPOSCHANGING},
    {WM_WINDOWPOSCHANGING, kOptional, 0, 0, kActivationZOrder},
    {WM_ACTIVATEAPP, kWParam, TRUE},
    {WM_NCACTIVATE, kWParam, TRUE},
    {WM_ACTIVATE, kWParam, WA_ACTIVE},
    {WM_SETFOCUS, kWParam, 0},
    {WM_WINDOWPOSCHANGED},
};

// Hiding the only window deactivates the program.
const std::vector<ExpectedMessage> kHide = {
    {WM_SHOWWINDOW, kWParam, FALSE},
    {WM_WINDOWPOSCHANGING},
    {WM_WINDOWPOSCHANGED},
    {WM_NCACTIVATE, kWParam, FALSE},
    {WM_ACTIVATE, kWParam, WA_INACTIVE},
    {WM_ACTIVATEAPP, kWParam, FALSE},
    {WM_KILLFOCUS, kWParam, 0},
};

// WM_MOVE and WM_SIZE come from WM_WINDOWPOSCHANGED's default handling, WM_GETMINMAXINFO from
// WM_WINDOWPOSCHANGING's.
const std::vector<ExpectedMessage> kMove = {
    {WM_WINDOWPOSCHANGING, kSent},
    {WM_GETMINMAXINFO, kSent | kDefWinProc},
    {WM_NCCALCSIZE, kSent | kWParam, TRUE},
    {WM_WINDOWPOSCHANGED, kSent},
    {WM_MOVE, kSent | kDefWinProc | kWinportLParam, 0, MAKELPARAM(60, 70), kFrameOutside},
    {WM_SIZE, kSent | kDefWinProc | kWParam | kWinportLParam, SIZE_RESTORED, MAKELPARAM(400, 300),
     kFrameOutside},
};

// A minimised window loses the focus (it stays active, as in Wine), moves to Windows'
// parking place and has an empty client area.
const std::vector<ExpectedMessage> kMinimize = {
    {WM_KILLFOCUS, kWParam, 0},
    {WM_WINDOWPOSCHANGING},
    {WM_GETMINMAXINFO},
    {WM_NCCALCSIZE, kWParam, TRUE},
    {WM_WINDOWPOSCHANGED},
    {WM_MOVE, kSent | kDefWinProc | kWinportLParam, 0, MAKELPARAM(-32000, -32000), kIconPosition},
    {WM_SIZE, kSent | kDefWinProc | kWParam | kLParam, SIZE_MINIMIZED, 0},
};

const std::vector<ExpectedMessage> kRestore = {
    {WM_WINDOWPOSCHANGING},
    {WM_GETMINMAXINFO},
    {WM_NCCALCSIZE, kWParam, TRUE},
    {WM_WINDOWPOSCHANGED},
    {WM_MOVE, kSent | kDefWinProc | kWinportLParam, 0, MAKELPARAM(40, 30), kFrameOutside},
    {WM_SIZE, kSent | kDefWinProc | kWParam | kWinportLParam, SIZE_RESTORED, MAKELPARAM(320, 240),
     kFrameOutside},
    {WM_SETFOCUS, kWParam, 0},
    {WM_ACTIVATE, kWParam | kOptional, WA_ACTIVE, 0, kRestoreReactivates},
};

// A visible window is hidden (without WM_SHOWWINDOW) and deactivated before it is destroyed.
const std::vector<ExpectedMessage> kDestroyVisible = {
    {WM_WINDOWPOSCHANGING, kSent},
    {WM_WINDOWPOSCHANGED, kSent},
    {WM_NCACTIVATE, kSent | kWParam, FALSE},
    {WM_ACTIVATE, kSent | kWParam, WA_INACTIVE},
    {WM_ACTIVATEAPP, kSent | kWParam, FALSE},
    {WM_KILLFOCUS, kWParam, 0},
    {WM_DESTROY, kSent},
    {WM_NCDESTROY, kSent},
};

// WM_CLOSE's default handling destroys the window: what follows comes from it.
const std::vector<ExpectedMessage> kCloseVisible = {
    {WM_CLOSE, kSent},
    {WM_WINDOWPOSCHANGING, kSent | kDefWinProc},
    {WM_WINDOWPOSCHANGED, kSent | kDefWinProc},
    {WM_NCACTIVATE, kSent | kDefWinProc | kWParam, FALSE},
    {WM_ACTIVATE, kSent | kDefWinProc | kWParam, WA_INACTIVE},
    {WM_ACTIVATEAPP, kSent | kDefWinProc | kWParam, FALSE},
    {WM_KILLFOCUS, kWParam, 0},
    {WM_DESTROY, kSent | kDefWinProc},
    {WM_NCDESTROY, kSent | kDefWinProc},
};

const std::vector<ExpectedMessage> kDestroyHidden = {
    {WM_DESTROY, kSent},
    {WM_NCDESTROY, kSent},
};

const std::vector<ExpectedMessage> kCloseHidden = {
    {WM_CLOSE, kSent},
    {WM_DESTROY, kSent | kDefWinProc},
    {WM_NCDESTROY, kSent | kDefWinProc},
};

struct PlacementCase {
  const char* name;
  DWORD style;
  std::function<void(HWND)> before;
  std::function<void(HWND)> action;
  const std::vector<ExpectedMessage>* sequence;
  bool destroyed;
  bool visible;
  bool iconic;
};

void Nothing(HWND) {}

class Placement : public Win32Test, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, SendsItsSequenceAndLeavesItsState) {
  const PlacementCase& c = GetParam();
  HWND window = Create(c.style);
  ASSERT_NE(window, (HWND)NULL);
  c.before(window);
  Flush();
  c.action(window);
  EXPECT_TRUE(MatchesSequence(*c.sequence, window));
  if (c.destroyed) {
    EXPECT_FALSE(IsWindow(window));
    return;
  }
  EXPECT_EQ(IsWindowVisible(window), c.visible ? TRUE : FALSE);
  EXPECT_EQ(IsIconic(window), c.iconic ? TRUE : FALSE);
}

constexpr DWORD kHidden = WS_OVERLAPPEDWINDOW;
constexpr DWORD kVisible = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

INSTANTIATE_TEST_SUITE_P(
    , Placement,
    ::testing::Values(
        PlacementCase{"FirstShow", kHidden, Nothing, [](HWND w) { ShowWindow(w, SW_SHOW); },
                      &kFirstShow, false, true, false},
        PlacementCase{"Hide", kVisible, Nothing, [](HWND w) { ShowWindow(w, SW_HIDE); }, &kHide,
                      false, false, false},
        PlacementCase{"ShowAgain", kVisible, [](HWND w) { ShowWindow(w, SW_HIDE); },
                      [](HWND w) { ShowWindow(w, SW_SHOW); }, &kShowAgain, false, true, false},
        PlacementCase{"Move", kVisible, Nothing,
                      [](HWND w) { MoveWindow(w, 60, 70, 400, 300, TRUE); }, &kMove, false, true,
                      false},
        PlacementCase{"Minimize", kVisible, Nothing, [](HWND w) { ShowWindow(w, SW_MINIMIZE); },
                      &kMinimize, false, true, true},
        PlacementCase{"Restore", kVisible, [](HWND w) { ShowWindow(w, SW_MINIMIZE); },
                      [](HWND w) { ShowWindow(w, SW_RESTORE); }, &kRestore, false, true, false},
        PlacementCase{"DestroyVisible", kVisible, Nothing, [](HWND w) { DestroyWindow(w); },
                      &kDestroyVisible, true, false, false},
        PlacementCase{"CloseVisible", kVisible, Nothing,
                      [](HWND w) { SendMessageA(w, WM_CLOSE, 0, 0); }, &kCloseVisible, true, false,
                      false},
        PlacementCase{"DestroyHidden", kHidden, Nothing, [](HWND w) { DestroyWindow(w); },
                      &kDestroyHidden, true, false, false},
        PlacementCase{"CloseHidden", kHidden, Nothing,
                      [](HWND w) { SendMessageA(w, WM_CLOSE, 0, 0); }, &kCloseHidden, true, false,
                      false}),
    RowName{});

TEST_F(Win32Test, ShowWindowReturnsWhetherItWasVisible) {
  HWND window = Create(WS_POPUP);
  ASSERT_NE(window, (HWND)NULL);
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  EXPECT_TRUE(ShowWindow(window, SW_SHOW));
  EXPECT_TRUE(ShowWindow(window, SW_HIDE));
  EXPECT_FALSE(ShowWindow(window, SW_HIDE));
}

TEST_F(Win32Test, MinimisedWindowHasAnEmptyClientAreaUntilRestored) {
  HWND window = Create(WS_POPUP | WS_VISIBLE, 10, 10, 200, 100);
  ASSERT_NE(window, (HWND)NULL);
  RECT client;
  ASSERT_TRUE(ShowWindow(window, SW_MINIMIZE));
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 0);
  EXPECT_EQ(client.bottom, 0);
  // SW_SHOW shows a window as it is, so it stays minimised.
  ShowWindow(window, SW_SHOW);
  EXPECT_TRUE(IsIconic(window));
  // Hiding a minimised window leaves it minimised; shown again it still is.
  ShowWindow(window, SW_HIDE);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_FALSE(IsWindowVisible(window));
  ShowWindow(window, SW_SHOW);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_TRUE(IsWindowVisible(window));
  ShowWindow(window, SW_HIDE);
  // Restoring brings the size back, and shows it.
  ShowWindow(window, SW_RESTORE);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(IsWindowVisible(window));
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
}

TEST_F(Win32Test, MovedPopupHasTheNewClientSize) {
  HWND window = Create(WS_POPUP | WS_VISIBLE, 10, 10, 200, 100);
  ASSERT_NE(window, (HWND)NULL);
  ASSERT_TRUE(MoveWindow(window, 30, 40, 250, 150, TRUE));
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 250);
  EXPECT_EQ(client.bottom, 150);
}

// Activation moves between the program's windows: to a new one when it is shown, back to the
// other when it goes away.
TEST_F(Win32Test, ActivationMovesToTheNewWindowAndBack) {
  HWND first = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  ASSERT_NE(first, (HWND)NULL);
  Flush();
  HWND second = Create(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  ASSERT_NE(second, (HWND)NULL);
  const std::vector<ExpectedMessage> deactivated = {
      {WM_NCACTIVATE, kWParam, FALSE},
      {WM_ACTIVATE, kWParam | kLParam, WA_INACTIVE, reinterpret_cast<LPARAM>(second)},
      {WM_KILLFOCUS, kWParam, reinterpret_cast<WPARAM>(second)},
  };
  EXPECT_TRUE(MatchesSequence(deactivated, first));
  Flush();
  DestroyWindow(second);
  const std::vector<ExpectedMessage> reactivated = {
      {WM_NCACTIVATE, kWParam, TRUE},
      {WM_ACTIVATE, kWParam, WA_ACTIVE},
      {WM_SETFOCUS, kWParam, reinterpret_cast<WPARAM>(second)},
  };
  EXPECT_TRUE(MatchesSequence(reactivated, first));
}

struct InvalidHandleCase {
  const char* name;
  std::function<BOOL(HWND)> call;
};

class InvalidHandle : public Win32Test, public ::testing::WithParamInterface<InvalidHandleCase> {};

// A handle that names no window (never made, or destroyed) fails every call.
TEST_P(InvalidHandle, Fails) {
  HWND destroyed = Create(WS_POPUP);
  ASSERT_NE(destroyed, (HWND)NULL);
  ASSERT_TRUE(DestroyWindow(destroyed));
  for (HWND window : {destroyed, reinterpret_cast<HWND>(0x1234)}) {
    EXPECT_FALSE(GetParam().call(window));
  }
}

INSTANTIATE_TEST_SUITE_P(
    , InvalidHandle,
    ::testing::Values(
        InvalidHandleCase{"IsWindow", [](HWND w) { return IsWindow(w); }},
        InvalidHandleCase{"IsWindowVisible", [](HWND w) { return IsWindowVisible(w); }},
        InvalidHandleCase{"IsIconic", [](HWND w) { return IsIconic(w); }},
        InvalidHandleCase{"DestroyWindow", [](HWND w) { return DestroyWindow(w); }},
        InvalidHandleCase{"ShowWindow", [](HWND w) { return ShowWindow(w, SW_SHOW); }},
        InvalidHandleCase{"MoveWindow", [](HWND w) { return MoveWindow(w, 0, 0, 9, 9, TRUE); }},
        InvalidHandleCase{"GetClientRect",
                          [](HWND w) {
                            RECT rect;
                            return GetClientRect(w, &rect);
                          }},
        InvalidHandleCase{"GetWindowText",
                          [](HWND w) {
                            char text[8];
                            return static_cast<BOOL>(GetWindowTextA(w, text, 8));
                          }},
        InvalidHandleCase{"PostMessage", [](HWND w) { return PostMessageA(w, WM_USER, 0, 0); }},
        InvalidHandleCase{"PeekMessage",
                          [](HWND w) {
                            MSG message;
                            return PeekMessageA(&message, w, 0, 0, PM_REMOVE);
                          }}),
    RowName{});

}  // namespace
}  // namespace win32_test
