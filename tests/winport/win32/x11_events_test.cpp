// Winport and the X server: what the server sees of a window, and the server's events as the
// messages a program gets. Native only: on Windows the same would need its input APIs. The cases
// move the pointer and the focus, so they run on a private Xvfb of their own, where no other test's
// windows are and which no other test's input reaches.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <stdlib.h>

#include "harness.h"

// Xlib's names clash with the Win32 ones below; only these are needed from it by name.
using XDisplay = Display;
using XWindow = ::Window;
constexpr XWindow kNoXWindow = 0;
#undef None
#undef Bool
#undef Status
#undef True
#undef False

#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../d3d10/d3d10_test_support.h"
#include "message_recorder.h"

namespace win32_test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(5);

// Started before any case makes a window (SDL video starts with the first one), so that SDL and
// the cases' own connections all reach it through DISPLAY.
class PrivateServer : public ::testing::Environment {
 public:
  void SetUp() override {
    server_ = std::make_unique<e2e::Xvfb>(std::vector<std::string>{}, scratch_.Path("xvfb.log"));
    ASSERT_TRUE(server_->ok()) << "no private Xvfb: " << server_->error();
    setenv("DISPLAY", server_->display().c_str(), 1);
  }
  void TearDown() override { server_.reset(); }

 private:
  e2e::ScratchDirectory scratch_;
  std::unique_ptr<e2e::Xvfb> server_;
};

const auto* const kPrivateServer = ::testing::AddGlobalTestEnvironment(new PrivateServer);

// The test's own connection to the X server, as another client (a window manager, a user's input)
// would have.
class XServer {
 public:
  XServer() : display_(XOpenDisplay(nullptr)) {}
  ~XServer() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  XDisplay* get() const { return display_; }

  // The top-level X window titled `title` (no window manager: a child of the root).
  XWindow FindByTitle(const std::string& title) const {
    XWindow root = 0;
    XWindow parent = 0;
    XWindow* children = nullptr;
    unsigned count = 0;
    XWindow found = kNoXWindow;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && found == kNoXWindow; ++i) {
        char* name = nullptr;
        if (XFetchName(display_, children[i], &name) && name != nullptr) {
          if (title == name) found = children[i];
          XFree(name);
        }
      }
      if (children != nullptr) XFree(children);
    }
    return found;
  }

  Atom AtomNamed(const char* name) const { return XInternAtom(display_, name, 0); }

 private:
  XDisplay* display_;
};

class X11Events : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    ASSERT_NE(x_.get(), nullptr) << "cannot open display " << XDisplayName(nullptr);
    title_ = std::string("x11 events ") +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  // The pointer moved from outside the window (made by Open) to 10,20 in its client area, so
  // that there is a motion even where the last case left the pointer; the window raised and
  // focused, since other windows may have come on top meanwhile.
  void PointAt10x20WithFocus() {
    XTestFakeMotionEvent(x_.get(), DefaultScreen(x_.get()), 0, 0, CurrentTime);
    XTestFakeMotionEvent(x_.get(), DefaultScreen(x_.get()), 50 + 10, 60 + 20, CurrentTime);
    XRaiseWindow(x_.get(), xwindow_);
    XSetInputFocus(x_.get(), xwindow_, RevertToParent, CurrentTime);
    XSync(x_.get(), 0);
  }

  // A visible pop-up window at a known place, and its X window.
  void Open(DWORD style = WS_POPUP | WS_VISIBLE) {
    window_ = Create(style, 50, 60, 300, 200, title_.c_str());
    ASSERT_NE(window_, (HWND)NULL) << "error " << GetLastError();
    xwindow_ = x_.FindByTitle(title_);
    ASSERT_NE(xwindow_, kNoXWindow) << "no X window titled \"" << title_ << "\"";
    Flush();
  }

  // Takes and dispatches messages (translating keys, as a program's loop does) until `done`
  // says so or the bound passes. Messages sent while pumping are recorded too.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kBound;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      MSG message;
      if (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          quits_.push_back(message);
          continue;
        }
        TranslateMessage(&message);
        Dispatch(message);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return true;
  }

  // Takes and dispatches what there is until the queue is empty, keeping the record.
  void Drain() {
    MSG message;
    for (int i = 0; i < 1000 && PeekMessageA(&message, NULL, 0, 0, PM_REMOVE); ++i) {
      if (message.message != WM_QUIT) Dispatch(message);
    }
  }

  int CountRecorded(UINT message, HWND window = NULL) const {
    int count = 0;
    for (const RecordedMessage& m : Recorded()) {
      if (m.message == message && (window == NULL || m.window == window)) ++count;
    }
    return count;
  }

  const RecordedMessage* LastRecorded(UINT message) const {
    const RecordedMessage* last = nullptr;
    for (const RecordedMessage& m : Recorded()) {
      if (m.message == message) last = &m;
    }
    return last;
  }

  void SendDeleteWindow() {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow_;
    event.xclient.message_type = x_.AtomNamed("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x_.AtomNamed("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_.get(), xwindow_, 0, NoEventMask, &event);
  }

  XServer x_;
  std::string title_;
  HWND window_ = NULL;
  XWindow xwindow_ = kNoXWindow;
  std::vector<MSG> quits_;
};

TEST_F(X11Events, ServerSeesTitleClassSizeAndMapState) {
  window_ = Create(WS_OVERLAPPEDWINDOW, 50, 60, 640, 480, title_.c_str());
  ASSERT_NE(window_, (HWND)NULL);
  xwindow_ = x_.FindByTitle(title_);
  ASSERT_NE(xwindow_, kNoXWindow);

  XClassHint hint = {};
  ASSERT_NE(XGetClassHint(x_.get(), xwindow_, &hint), 0);
  EXPECT_STREQ(hint.res_name, className_.c_str());
  EXPECT_STREQ(hint.res_class, className_.c_str());
  XFree(hint.res_name);
  XFree(hint.res_class);

  XWindowAttributes attributes = {};
  ASSERT_NE(XGetWindowAttributes(x_.get(), xwindow_, &attributes), 0);
  // The frame is the window manager's, outside: the X window is the client area asked for.
  EXPECT_EQ(attributes.width, 640);
  EXPECT_EQ(attributes.height, 480);
  EXPECT_EQ(attributes.map_state, IsUnmapped) << "shown without WS_VISIBLE";

  ShowWindow(window_, SW_SHOW);
  ASSERT_NE(XGetWindowAttributes(x_.get(), xwindow_, &attributes), 0);
  EXPECT_EQ(attributes.map_state, IsViewable);
  // WS_THICKFRAME: the window manager is told the window may be resized.
  XSizeHints hints = {};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(x_.get(), xwindow_, &hints, &supplied), 0);
  EXPECT_FALSE((hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
               hints.min_width == hints.max_width)
      << "fixed size";

  DestroyWindow(window_);
  // The destroy goes out on the program's connection; this one's XSync does not order it, so the
  // server may answer before it has read the other request. Waited for, with a bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (x_.FindByTitle(title_) != kNoXWindow && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(x_.FindByTitle(title_), kNoXWindow) << "its X window outlived it";
}

// A close request from the window system is one WM_CLOSE, however SDL reports it (SDL 2.26 adds
// SDL_QUIT for the last window), and requests repeated before the program took the first merge.
// The resize that follows them marks where the events of the requests end.
TEST_F(X11Events, CloseRequestIsOneWmClose) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Behaviour().keepOnClose = true;
  SendDeleteWindow();
  SendDeleteWindow();
  XResizeWindow(x_.get(), xwindow_, 310, 210);
  XFlush(x_.get());
  // WM_SIZE is sent while pumping, before the queued messages are taken: take those too.
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(WM_SIZE) > 0; }));
  Drain();
  EXPECT_EQ(CountRecorded(WM_CLOSE), 1);
  EXPECT_TRUE(quits_.empty());

  // Taken: the next request is a WM_CLOSE of its own.
  Recorded().clear();
  SendDeleteWindow();
  XResizeWindow(x_.get(), xwindow_, 320, 220);
  XFlush(x_.get());
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(WM_SIZE) > 0; }));
  Drain();
  EXPECT_EQ(CountRecorded(WM_CLOSE), 1);
}

// The request arrives as Windows' close button does, as the window menu's close command, which
// DefWindowProcA turns into WM_CLOSE (Wine does the same with WM_DELETE_WINDOW).
TEST_F(X11Events, CloseRequestWithDefaultHandlingDestroysTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Open());
  SendDeleteWindow();
  XFlush(x_.get());
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window_); }));
  // The request comes through the queue; its default handling destroys the window.
  const std::vector<ExpectedMessage> closing = {
      {WM_SYSCOMMAND, kPosted | kWParam | kLParam, SC_CLOSE, 0},
      {WM_CLOSE, kSent | kDefWinProc},
      {WM_WINDOWPOSCHANGING, kSent | kDefWinProc},
      {WM_WINDOWPOSCHANGED, kSent | kDefWinProc},
      {WM_NCACTIVATE, kSent | kDefWinProc},
      {WM_ACTIVATE, kSent | kDefWinProc},
      {WM_ACTIVATEAPP, kSent | kDefWinProc},
      {WM_KILLFOCUS},
      {WM_DESTROY, kSent | kDefWinProc},
      {WM_NCDESTROY, kSent | kDefWinProc},
  };
  EXPECT_TRUE(MatchesSequence(closing, window_));
}

// SIGINT and SIGTERM (which SDL turns into SDL_QUIT) close every top-level window once, so the
// program ends as it does when its window is closed.
class Signals : public X11Events, public ::testing::WithParamInterface<int> {};

TEST_P(Signals, CloseEveryWindowOnce) {
  const int signal = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open());
  HWND second = Create(WS_POPUP | WS_VISIBLE, 400, 60, 100, 100, "second");
  ASSERT_NE(second, (HWND)NULL);
  Flush();
  struct sigaction current = {};
  sigaction(signal, nullptr, &current);
  if (current.sa_handler == SIG_IGN) {
    GTEST_SKIP() << "signal " << signal << " is ignored in this process (started in the "
                 << "background?); SDL leaves ignored signals alone, and so does winport";
  }
  ASSERT_NE(current.sa_handler, SIG_DFL) << "SDL installed no handler for signal " << signal;
  Behaviour().keepOnClose = true;
  raise(signal);
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(WM_CLOSE) >= 2; }));
  // Everything SDL had is queued by now; drain it all: no second WM_CLOSE among it.
  ASSERT_TRUE(PostMessageA(window_, WM_USER, 0, 0));
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(WM_USER) > 0; }));
  Drain();
  EXPECT_EQ(CountRecorded(WM_CLOSE, window_), 1);
  EXPECT_EQ(CountRecorded(WM_CLOSE, second), 1);

  // With the default handling the windows go, and a program's WM_DESTROY would quit.
  Behaviour().keepOnClose = false;
  raise(signal);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window_) && !IsWindow(second); }));
}

INSTANTIATE_TEST_SUITE_P(, Signals, ::testing::Values(SIGTERM, SIGINT), [](const auto& info) {
  return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
});

TEST_F(X11Events, SignalWithoutWindowsQuits) {
  ASSERT_NO_FATAL_FAILURE(Open());  // SDL video runs, with its signal handlers
  DestroyWindow(window_);
  Flush();
  quits_.clear();
  raise(SIGTERM);
  ASSERT_TRUE(PumpUntil([&] { return !quits_.empty(); }));
  EXPECT_EQ(quits_.front().wParam, 0u);
}

TEST_F(X11Events, ServerResizeIsWmSizeAndTheNewClientArea) {
  ASSERT_NO_FATAL_FAILURE(Open());
  XResizeWindow(x_.get(), xwindow_, 420, 330);
  XFlush(x_.get());
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(WM_SIZE) > 0; }));
  const RecordedMessage* size = LastRecorded(WM_SIZE);
  EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(size->lParam, MAKELPARAM(420, 330));
  RECT client;
  ASSERT_TRUE(GetClientRect(window_, &client));
  EXPECT_EQ(client.right, 420);
  EXPECT_EQ(client.bottom, 330);
  // A bigger client area has new parts to paint.
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(WM_PAINT) > 0; }));
}

TEST_F(X11Events, ServerMoveIsWmMove) {
  ASSERT_NO_FATAL_FAILURE(Open());
  XMoveWindow(x_.get(), xwindow_, 120, 140);
  XFlush(x_.get());
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(WM_MOVE) > 0; }));
  EXPECT_EQ(LastRecorded(WM_MOVE)->lParam, MAKELPARAM(120, 140));
  EXPECT_EQ(CountRecorded(WM_SIZE), 0);
}

TEST_F(X11Events, ExposureIsWmPaint) {
  ASSERT_NO_FATAL_FAILURE(Open());
  XClearArea(x_.get(), xwindow_, 0, 0, 0, 0, 1);
  XFlush(x_.get());
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(WM_PAINT) > 0; }));
}

// A window manager minimises and restores a window through _NET_WM_STATE; here the test plays
// the window manager.
TEST_F(X11Events, MinimisedByTheWindowManagerIsIconic) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const Atom state = x_.AtomNamed("_NET_WM_STATE");
  Atom hidden = x_.AtomNamed("_NET_WM_STATE_HIDDEN");
  XChangeProperty(x_.get(), xwindow_, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&hidden), 1);
  XFlush(x_.get());
  ASSERT_TRUE(PumpUntil([&] { return IsIconic(window_) != FALSE; }));
  const RecordedMessage* size = LastRecorded(WM_SIZE);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  EXPECT_TRUE(IsWindowVisible(window_));

  Recorded().clear();
  XChangeProperty(x_.get(), xwindow_, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
  XFlush(x_.get());
  ASSERT_TRUE(PumpUntil([&] { return IsIconic(window_) == FALSE; }));
  size = LastRecorded(WM_SIZE);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(size->lParam, MAKELPARAM(300, 200));
}

// Input from the X server (XTest, as a user's devices) in the window's client coordinates.
struct InputCase {
  const char* name;
  std::function<void(XDisplay*)> act;  // the pointer is at (10, 20) in the window already
  std::vector<ExpectedMessage> messages;
};

class Input : public X11Events, public ::testing::WithParamInterface<InputCase> {};

unsigned KeyCode(XDisplay* display, KeySym key) {
  return XKeysymToKeycode(display, key);
}

TEST_P(Input, ArrivesAsItsMessages) {
  ASSERT_NO_FATAL_FAILURE(Open());
  PointAt10x20WithFocus();
  XWindow root = 0;
  XWindow under = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned buttons = 0;
  XQueryPointer(x_.get(), DefaultRootWindow(x_.get()), &root, &under, &rootX, &rootY, &x, &y,
                &buttons);
  ASSERT_EQ(under, xwindow_) << "another window is under the pointer";
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(WM_MOUSEMOVE) > 0; }));
  Recorded().clear();

  GetParam().act(x_.get());
  XFlush(x_.get());
  // Until as many of the last kind of message as expected have come.
  const UINT last = GetParam().messages.back().message;
  int wanted = 0;
  for (const ExpectedMessage& m : GetParam().messages) wanted += m.message == last ? 1 : 0;
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(last) >= wanted; }))
      << "no " << MessageName(last) << "; recorded " << Recorded().size() << " messages";
  // An expose may come at any moment (raising the window uncovers it). Painting is not what these
  // cases are about.
  std::erase_if(Recorded(), [](const RecordedMessage& m) { return m.message == WM_PAINT; });
  EXPECT_TRUE(MatchesSequence(GetParam().messages, window_));
}

const LPARAM kAt10x20 = MAKELPARAM(10, 20);
const LPARAM kKeyUpBits = static_cast<LPARAM>(static_cast<LONG>(0xC0000001u));
constexpr WPARAM kVkOem7 = 0xDE;  // VK_OEM_7, the US layout's quote key

// Presses and releases the quote key while it is a dead acute, as on a keyboard layout with dead
// keys, then the letter e; the key's own symbols are put back after. An X input method with a
// Compose table takes such a pair as one composed character: neither key may go missing.
void DeadAcuteThenE(XDisplay* d) {
  const unsigned quote = KeyCode(d, XK_apostrophe);
  const unsigned e = KeyCode(d, XK_e);
  int perKey = 0;
  KeySym* own = XGetKeyboardMapping(d, static_cast<::KeyCode>(quote), 1, &perKey);
  KeySym dead[] = {XK_dead_acute, XK_dead_diaeresis};
  XChangeKeyboardMapping(d, static_cast<int>(quote), 2, dead, 1);
  XTestFakeKeyEvent(d, quote, 1, CurrentTime);
  XTestFakeKeyEvent(d, quote, 0, CurrentTime);
  XTestFakeKeyEvent(d, e, 1, CurrentTime);
  XTestFakeKeyEvent(d, e, 0, CurrentTime);
  if (own != nullptr) {
    XChangeKeyboardMapping(d, static_cast<int>(quote), perKey, own, 1);
    XFree(own);
  }
}

// The OpenGL device draws into a window of its own inside the program's (see gl_drawable.h): the
// pointer and the keys still reach the program's window, at the same client coordinates, and an
// exposure of what it covers is the window's WM_PAINT.
TEST_F(X11Events, InputPassesThroughTheOpenGlDevice) {
  // Before the window: only a window made while an OpenGL device could run can have one.
  struct SoftwareRendererAllowed {
    SoftwareRendererAllowed() { setenv("WINPORT_ALLOW_SOFTWARE_RENDERER", "1", 1); }
    ~SoftwareRendererAllowed() { unsetenv("WINPORT_ALLOW_SOFTWARE_RENDERER"); }
  } allowed;
  ASSERT_NO_FATAL_FAILURE(Open());
  DXGI_SWAP_CHAIN_DESC desc = d3d10_test::ProgramDesc(window_);
  IDXGISwapChain* swapChain = nullptr;
  ID3D10Device* device = nullptr;
  const HRESULT created =
      D3D10CreateDeviceAndSwapChain(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0,
                                    D3D10_SDK_VERSION, &desc, &swapChain, &device);
  ASSERT_EQ(created, S_OK) << "no OpenGL device on this server";
  ASSERT_EQ(swapChain->Present(0, 0), S_OK);
  XWindow root = 0;
  XWindow parent = 0;
  XWindow* children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(x_.get(), xwindow_, &root, &parent, &children, &count));
  if (children != nullptr) XFree(children);
  EXPECT_EQ(count, 1u) << "the device draws into the window itself: nothing here is tested";

  PointAt10x20WithFocus();
  const auto presentUntil = [&](UINT message) {
    return PumpUntil([&] {
      swapChain->Present(0, 0);
      return CountRecorded(message) > 0;
    });
  };
  ASSERT_TRUE(presentUntil(WM_MOUSEMOVE));
  Recorded().clear();
  XTestFakeButtonEvent(x_.get(), 1, 1, CurrentTime);
  XTestFakeButtonEvent(x_.get(), 1, 0, CurrentTime);
  XTestFakeKeyEvent(x_.get(), KeyCode(x_.get(), XK_a), 1, CurrentTime);
  XTestFakeKeyEvent(x_.get(), KeyCode(x_.get(), XK_a), 0, CurrentTime);
  XFlush(x_.get());
  ASSERT_TRUE(presentUntil(WM_KEYUP)) << "recorded " << Recorded().size() << " messages";
  std::erase_if(Recorded(), [](const RecordedMessage& m) {
    return m.message == WM_PAINT || m.message == WM_MOUSEMOVE;
  });
  const std::vector<ExpectedMessage> expected = {
      {WM_LBUTTONDOWN, kWParam | kLParam, MK_LBUTTON, kAt10x20},
      {WM_LBUTTONUP, kWParam | kLParam, 0, kAt10x20},
      {WM_KEYDOWN, kWParam, 'A'},
      {WM_CHAR, kWParam, 'a'},
      {WM_KEYUP, kWParam, 'A'}};
  EXPECT_TRUE(MatchesSequence(expected, window_));

  // Another window comes over it and goes: the uncovered part, the child's, is painted anew.
  Recorded().clear();
  XSetWindowAttributes over = {};
  over.override_redirect = 1;
  const XWindow cover =
      XCreateWindow(x_.get(), DefaultRootWindow(x_.get()), 40, 50, 100, 100, 0, CopyFromParent,
                    InputOutput, nullptr, CWOverrideRedirect, &over);
  XMapRaised(x_.get(), cover);
  XSync(x_.get(), 0);
  XDestroyWindow(x_.get(), cover);
  XFlush(x_.get());
  EXPECT_TRUE(presentUntil(WM_PAINT)) << "no WM_PAINT after the window was uncovered";
  swapChain->Release();
  device->Release();
}

INSTANTIATE_TEST_SUITE_P(
    , Input,
    ::testing::Values(InputCase{"Motion",
                                [](XDisplay* d) {
                                  XTestFakeMotionEvent(d, DefaultScreen(d), 50 + 30, 60 + 40,
                                                       CurrentTime);
                                },
                                {{WM_MOUSEMOVE, kWParam | kLParam, 0, MAKELPARAM(30, 40)}}},
                      InputCase{"LeftClick",
                                [](XDisplay* d) {
                                  XTestFakeButtonEvent(d, 1, 1, CurrentTime);
                                  XTestFakeButtonEvent(d, 1, 0, CurrentTime);
                                },
                                {{WM_LBUTTONDOWN, kWParam | kLParam, MK_LBUTTON, kAt10x20},
                                 {WM_LBUTTONUP, kWParam | kLParam, 0, kAt10x20}}},
                      InputCase{"RightClick",
                                [](XDisplay* d) {
                                  XTestFakeButtonEvent(d, 3, 1, CurrentTime);
                                  XTestFakeButtonEvent(d, 3, 0, CurrentTime);
                                },
                                {{WM_RBUTTONDOWN, kWParam | kLParam, MK_RBUTTON, kAt10x20},
                                 {WM_RBUTTONUP, kWParam | kLParam, 0, kAt10x20}}},
                      InputCase{"LetterKey",
                                [](XDisplay* d) {
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_a), 1, CurrentTime);
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_a), 0, CurrentTime);
                                },
                                {{WM_KEYDOWN, kWParam | kLParam, 'A', 1},
                                 {WM_CHAR, kWParam, 'a'},
                                 {WM_KEYUP, kWParam | kLParam, 'A', kKeyUpBits}}},
                      InputCase{"ShiftedLetter",
                                [](XDisplay* d) {
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_Shift_L), 1, CurrentTime);
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_b), 1, CurrentTime);
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_b), 0, CurrentTime);
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_Shift_L), 0, CurrentTime);
                                },
                                {{WM_KEYDOWN, kWParam, VK_SHIFT},
                                 {WM_KEYDOWN, kWParam, 'B'},
                                 {WM_CHAR, kWParam, 'B'},
                                 {WM_KEYUP, kWParam, 'B'},
                                 {WM_KEYUP, kWParam, VK_SHIFT}}},
                      // Characters come from TranslateMessage, for the US layout; the key's
                      // messages come as the key's, composing or not.
                      InputCase{"DeadKeyThenLetter",
                                DeadAcuteThenE,
                                {{WM_KEYDOWN, kWParam, kVkOem7},
                                 {WM_CHAR, kWParam, '\''},
                                 {WM_KEYUP, kWParam, kVkOem7},
                                 {WM_KEYDOWN, kWParam, 'E'},
                                 {WM_CHAR, kWParam, 'e'},
                                 {WM_KEYUP, kWParam, 'E'}}},
                      InputCase{"Escape",
                                [](XDisplay* d) {
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_Escape), 1, CurrentTime);
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_Escape), 0, CurrentTime);
                                },
                                {{WM_KEYDOWN, kWParam, VK_ESCAPE},
                                 {WM_CHAR, kWParam, 0x1B},
                                 {WM_KEYUP, kWParam, VK_ESCAPE}}},
                      InputCase{"ArrowIsExtended",
                                [](XDisplay* d) {
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_Left), 1, CurrentTime);
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_Left), 0, CurrentTime);
                                },
                                {{WM_KEYDOWN, kWParam | kLParam, VK_LEFT, (1 << 24) | 1},
                                 {WM_KEYUP, kWParam, VK_LEFT}}},
                      // Winport takes Alt+F4 itself, so it closes without a window manager.
                      InputCase{"AltF4Closes",
                                [](XDisplay* d) {
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_Alt_L), 1, CurrentTime);
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_F4), 1, CurrentTime);
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_F4), 0, CurrentTime);
                                  XTestFakeKeyEvent(d, KeyCode(d, XK_Alt_L), 0, CurrentTime);
                                },
                                {{WM_SYSKEYDOWN, kWParam, VK_MENU},
                                 {WM_SYSKEYDOWN, kWParam | kLParam, VK_F4, (1 << 29) | 1},
                                 {WM_SYSCOMMAND, kWParam | kLParam, SC_CLOSE, 0},
                                 {WM_CLOSE},
                                 {WM_WINDOWPOSCHANGING},
                                 {WM_WINDOWPOSCHANGED},
                                 {WM_NCACTIVATE},
                                 {WM_ACTIVATE},
                                 {WM_ACTIVATEAPP},
                                 {WM_KILLFOCUS},
                                 {WM_DESTROY},
                                 {WM_NCDESTROY}}}),
    RowName{});

}  // namespace
}  // namespace win32_test
