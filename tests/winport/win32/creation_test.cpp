// CreateWindowExA: the creation messages, refusals, the text and the size a window gets.
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "message_recorder.h"

namespace win32_test {
namespace {

// Explains the kOptional row in both visible sequences: the message may turn up or be absent, and
// the sequence matches either way.
constexpr const char* kActivationZOrder =
    "Windows sends a second WM_WINDOWPOSCHANGING for the z-order change of the activation; "
    "Wine and winport do not";
// Used in two places: the WM_SIZE row of kCreateOverlappedVisible, where 320 by 240 is winport's
// answer, and the Overlapped row of ClientSize.
constexpr const char* kFrameOutside =
    "winport's client area is the size asked for (the X11 window manager draws the frame "
    "outside it); on Windows the size includes the frame";

// An overlapped window that is not shown: its size messages wait for the first showing.
const std::vector<ExpectedMessage> kCreateOverlapped = {
    {WM_GETMINMAXINFO, kSent},
    {WM_NCCREATE, kSent},
    {WM_NCCALCSIZE, kSent | kWParam, FALSE},
    {WM_CREATE, kSent},
};

// The same with WS_VISIBLE: created, then shown and activated (the program was not active).
// WM_SIZE and WM_MOVE come from ShowWindow itself, not from WM_WINDOWPOSCHANGED's default handling.
const std::vector<ExpectedMessage> kCreateOverlappedVisible = {
    {WM_GETMINMAXINFO, kSent},
    {WM_NCCREATE, kSent},
    {WM_NCCALCSIZE, kSent | kWParam, FALSE},
    {WM_CREATE, kSent},
    {WM_SHOWWINDOW, kSent | kWParam, TRUE},
    {WM_WINDOWPOSCHANGING, kSent},
    {WM_WINDOWPOSCHANGING, kOptional, 0, 0, kActivationZOrder},
    {WM_ACTIVATEAPP, kSent | kWParam, TRUE},
    {WM_NCACTIVATE, kSent | kWParam, TRUE},
    {WM_ACTIVATE, kSent | kWParam, WA_ACTIVE},
    {WM_SETFOCUS, kSent | kDefWinProc | kWParam, 0},
    {WM_WINDOWPOSCHANGED, kSent},
    {WM_SIZE, kSent | kWParam | kWinportLParam, SIZE_RESTORED, MAKELPARAM(320, 240), kFrameOutside},
    {WM_MOVE, kSent},
};

// A pop-up window without a frame: no WM_GETMINMAXINFO, and WM_SIZE and WM_MOVE right after
// WM_CREATE, with the size and position asked for on both sides.
const std::vector<ExpectedMessage> kCreatePopupVisible = {
    {WM_NCCREATE},
    {WM_NCCALCSIZE, kWParam, FALSE},
    {WM_CREATE},
    {WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, MAKELPARAM(320, 240)},
    {WM_MOVE, kSent | kLParam, 0, MAKELPARAM(40, 30)},
    {WM_SHOWWINDOW, kWParam, TRUE},
    {WM_WINDOWPOSCHANGING},
    {WM_WINDOWPOSCHANGING, kOptional, 0, 0, kActivationZOrder},
    {WM_ACTIVATEAPP, kWParam, TRUE},
    {WM_NCACTIVATE, kWParam, TRUE},
    {WM_ACTIVATE, kWParam, WA_ACTIVE},
    {WM_SETFOCUS, kWParam, 0},
    {WM_WINDOWPOSCHANGED},
};

// A hidden pop-up still gets WM_SIZE and WM_MOVE while it is created, unlike the hidden overlapped
// window above. The test passes Create a style alone, so 320 by 240 at 40, 30 must agree with the
// size and position Create uses when none are given.
const std::vector<ExpectedMessage> kCreatePopup = {
    {WM_NCCREATE},
    {WM_NCCALCSIZE, kWParam, FALSE},
    {WM_CREATE},
    {WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, MAKELPARAM(320, 240)},
    {WM_MOVE, kSent | kLParam, 0, MAKELPARAM(40, 30)},
};

// One row of the Creation suite. The sequence is held by pointer, so it must outlive the test run,
// as the namespace-level vectors here do. The visible flag has to agree with WS_VISIBLE in the
// style, since it decides both the IsWindowVisible check and what the queue should hold.
struct CreationCase {
  const char* name;
  DWORD style;
  const std::vector<ExpectedMessage>* sequence;
  bool visible;
};

// Win32Test already serves TEST_F and so is a googletest fixture; adding just the parameter
// interface avoids a second Test base, which TestWithParam would bring.
class Creation : public Win32Test, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(Creation, SendsTheCreationSequence) {
  const CreationCase& c = GetParam();
  HWND window = Create(c.style);
  ASSERT_NE(window, (HWND)NULL) << "error " << GetLastError();
  // Compared before the queue is pumped, because dispatching below delivers more messages to the
  // same window.
  EXPECT_TRUE(MatchesSequence(*c.sequence, window));
  EXPECT_EQ(IsWindowVisible(window), c.visible ? TRUE : FALSE);
  EXPECT_FALSE(IsIconic(window));

  // A shown window has its client area to paint; a hidden one has nothing queued at all.
  Recorded().clear();
  std::vector<MSG> queued;
  MSG message;
  // The limit of 100 guards against an endless loop: PM_REMOVE does not take WM_PAINT away while
  // the window still has an invalid area, so a paint that validates nothing would come back each
  // time. Dispatching inside the loop is what lets the painting happen.
  for (int i = 0; i < 100 && PeekMessageA(&message, window, 0, 0, PM_REMOVE); ++i) {
    queued.push_back(message);
    Dispatch(message);
  }
  if (c.visible) {
    // Exactly one entry also shows that the first paint left no invalid area behind. It is an
    // ASSERT because queued[0] is read next.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].message, static_cast<UINT>(WM_PAINT));
  } else {
    EXPECT_TRUE(queued.empty());
  }
}

// The empty first argument leaves the test names without an instantiation prefix.
INSTANTIATE_TEST_SUITE_P(
    , Creation,
    ::testing::Values(CreationCase{"Overlapped", WS_OVERLAPPEDWINDOW, &kCreateOverlapped, false},
                      CreationCase{"OverlappedVisible", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   &kCreateOverlappedVisible, true},
                      CreationCase{"Popup", WS_POPUP, &kCreatePopup, false},
                      CreationCase{"PopupVisible", WS_POPUP | WS_VISIBLE, &kCreatePopupVisible,
                                   true}),
    RowName{});

// A procedure that refuses its creation gets WM_NCDESTROY only, as on Windows (no
// WM_DESTROY), and CreateWindowExA returns NULL.
const std::vector<ExpectedMessage> kRefusedInNcCreate = {
    {WM_GETMINMAXINFO},
    {WM_NCCREATE},
    {WM_NCDESTROY},
};
// Refusing one step later adds WM_NCCALCSIZE and WM_CREATE, but the ending is the same lone
// WM_NCDESTROY.
const std::vector<ExpectedMessage> kRefusedInCreate = {
    {WM_GETMINMAXINFO}, {WM_NCCREATE}, {WM_NCCALCSIZE, kWParam, FALSE}, {WM_CREATE}, {WM_NCDESTROY},
};

// One way to refuse. When refuseNcCreate is true, createResult plays no part, because the expected
// sequence ends before WM_CREATE.
struct RefusalCase {
  const char* name;
  bool refuseNcCreate;
  LRESULT createResult;
  DWORD style;
  const std::vector<ExpectedMessage>* sequence;
};

class Refusal : public Win32Test, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, DestroysTheWindowAndReturnsNull) {
  const RefusalCase& c = GetParam();
  Behaviour().refuseNcCreate = c.refuseNcCreate;
  Behaviour().createResult = c.createResult;
  EXPECT_EQ(Create(c.style), (HWND)NULL);
  // No window is named here, since Create returned NULL and left no handle to compare with.
  EXPECT_TRUE(MatchesSequence(*c.sequence));
  // The dead window's handle can be had only from a recorded message, so the list must not be
  // empty before front() is called.
  ASSERT_FALSE(Recorded().empty());
  EXPECT_FALSE(IsWindow(Recorded().front().window));
  // Nothing of it is left in the queue.
  Recorded().clear();
  EXPECT_TRUE(TakeAll().empty());
}

// The visible rows share the sequences of the hidden ones: creation fails before the window would
// be shown, so WM_SHOWWINDOW and the activation messages must not appear.
INSTANTIATE_TEST_SUITE_P(
    , Refusal,
    ::testing::Values(
        RefusalCase{"NcCreateFalse", true, 0, WS_OVERLAPPEDWINDOW, &kRefusedInNcCreate},
        RefusalCase{"NcCreateFalseVisible", true, 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                    &kRefusedInNcCreate},
        RefusalCase{"CreateMinusOne", false, -1, WS_OVERLAPPEDWINDOW, &kRefusedInCreate},
        RefusalCase{"CreateMinusOneVisible", false, -1, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                    &kRefusedInCreate}),
    RowName{});

// Only -1 refuses: any other answer to WM_CREATE makes the window.
TEST_F(Win32Test, OtherAnswersToCreateMakeTheWindow) {
  // -2 is in the list to tell a test for exactly -1 from one for negative answers in general.
  for (LRESULT answer : {0, 1, 5, -2}) {
    Behaviour().createResult = answer;
    HWND window = Create(WS_OVERLAPPEDWINDOW);
    EXPECT_NE(window, (HWND)NULL) << "WM_CREATE answered " << answer;
    if (window != NULL) DestroyWindow(window);
  }
}

// The address of marker is what counts: it goes in as the creation parameter and must come back
// unchanged. Width 123 and height 45 differ, so swapping them would fail.
TEST_F(Win32Test, CreationMessagesCarryTheCreationParameters) {
  int marker = 0;
  HWND window = Create(WS_POPUP, 10, 20, 123, 45, "Some title", &marker);
  ASSERT_NE(window, (HWND)NULL);
  const CreationRecord& record = LastCreation();
  EXPECT_TRUE(record.sawNcCreate);
  EXPECT_EQ(record.params, &marker);
  EXPECT_EQ(record.cx, 123);
  EXPECT_EQ(record.cy, 45);
  EXPECT_EQ(record.name, "Some title");
}

// The window text is set by DefWindowProcA's handling of WM_NCCREATE.
struct TextCase {
  const char* name;
  bool answerNcCreate;
  // The text expected afterwards, not the one passed in; both rows create the window with
  // "Varnholt".
  const char* text;
};

class WindowText : public Win32Test, public ::testing::WithParamInterface<TextCase> {};

TEST_P(WindowText, ComesFromTheDefaultNcCreate) {
  Behaviour().answerNcCreate = GetParam().answerNcCreate;
  HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, "Varnholt");
  ASSERT_NE(window, (HWND)NULL);
  // Filled beforehand so that the empty case proves GetWindowTextA wrote a terminator, rather than
  // finding a buffer that was already empty.
  char text[64] = "untouched";
  EXPECT_EQ(GetWindowTextA(window, text, sizeof text),
            static_cast<int>(std::char_traits<char>::length(GetParam().text)));
  EXPECT_STREQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(, WindowText,
                         ::testing::Values(TextCase{"DefaultHandling", false, "Varnholt"},
                                           TextCase{"AnsweredByTheProcedure", true, ""}),
                         RowName{});

// The count given to both calls includes the terminating null: 5 leaves room for the four
// characters "Titl", and 3 for the two of "Wi". The buffer starts full of z, so a missing
// terminator would show up as extra letters.
TEST_F(Win32Test, TextAndClassNameAreCutToTheBuffer) {
  HWND window = Create(WS_POPUP, 0, 0, 10, 10, "Title here");
  ASSERT_NE(window, (HWND)NULL);
  char text[8] = "zzzzzzz";
  EXPECT_EQ(GetWindowTextA(window, text, 5), 4);
  EXPECT_STREQ(text, "Titl");
  EXPECT_EQ(GetWindowTextA(window, text, 0), 0);
  EXPECT_EQ(GetClassNameA(window, text, 3), 2);
  EXPECT_STREQ(text, "Wi");
}

struct ClientSizeCase {
  const char* name;
  DWORD style;
  bool sizeAsAskedOnBothSides;
  const char* why;
};

class ClientSize : public Win32Test, public ::testing::WithParamInterface<ClientSizeCase> {};

TEST_P(ClientSize, IsTheSizeAskedFor) {
  HWND window = Create(GetParam().style | WS_VISIBLE, 20, 20, 640, 480);
  ASSERT_NE(window, (HWND)NULL);
  // Starts at -1 so that a field GetClientRect left unwritten fails the checks.
  RECT client = {-1, -1, -1, -1};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  // A pop-up has no frame, so its client area is 640 by 480 everywhere. The overlapped window is
  // exact only in the native build.
  if (GetParam().sizeAsAskedOnBothSides || !kUnderWine) {
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
  } else {
    // Windows takes the frame off the size asked for.
    EXPECT_GT(client.right, 0);
    // Bounds rather than exact figures, as the frame's thickness depends on the system's settings.
    EXPECT_LT(client.right, 640);
    EXPECT_GT(client.bottom, 0);
    EXPECT_LT(client.bottom, 480);
  }
}

INSTANTIATE_TEST_SUITE_P(, ClientSize,
                         ::testing::Values(ClientSizeCase{"Popup", WS_POPUP, true, nullptr},
                                           ClientSizeCase{"Overlapped", WS_OVERLAPPEDWINDOW, false,
                                                          kFrameOutside}),
                         RowName{});

// CW_USEDEFAULT leaves the size to the system, so the test can ask only for a plausible minimum.
// The style matters: Windows gives a default size to overlapped windows, not to pop-ups.
TEST_F(Win32Test, DefaultSizeOfAnOverlappedWindowIsNotEmpty) {
  HWND window =
      Create(WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  ASSERT_NE(window, (HWND)NULL);
  RECT client = {};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_GT(client.right, 100);
  EXPECT_GT(client.bottom, 100);
}

TEST_F(Win32Test, ChildStyleWithoutParentMakesNoWindow) {
  constexpr DWORD kErrorTopLevelWithChildStyle = 1406;
  // Clears an error left by an earlier call, so the code checked below must come from this
  // creation.
  SetLastError(0);
  EXPECT_EQ(Create(WS_CHILD | WS_VISIBLE), (HWND)NULL);
  EXPECT_EQ(GetLastError(), kErrorTopLevelWithChildStyle);
  // Unlike the refusals above, this one happens before WM_NCCREATE, so the window procedure sees
  // nothing.
  EXPECT_TRUE(Recorded().empty());
}

}  // namespace
}  // namespace win32_test
