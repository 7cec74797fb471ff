// A full-screen swap chain's window under real window managers (fvwm, openbox) and without one:
// its state is what the screen shows, whoever changed it (the program, the window manager, another
// client, a window manager that died). Native only: each case runs in a process of its own, on an
// X server of its own with the window manager that WINPORT_TEST_WM names ("fvwm", "openbox" or
// "none"), which the case may kill.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"
#include "x11_window.h"

// Xlib's names clash with the Win32 ones below; only these are needed from it by name.
using XDisplay = Display;
using XWindow = ::Window;
#undef None
#undef Bool
#undef Status
#undef True
#undef False

#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "d3d10_test_support.h"

namespace d3d10_test {
namespace {

using e2e::Clock;
using e2e::Seconds;

constexpr char kTitle[] = "window manager test";
constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::string WindowManagerName() {
  const char* name = getenv("WINPORT_TEST_WM");
  return name != nullptr ? name : "none";
}

// The window manager runs as EWMH has it: the root's _NET_SUPPORTING_WM_CHECK names a window that
// exists (a child of the root, so no request can fail) and names itself.
XWindow NamedCheckWindow(XDisplay* display, XWindow owner) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", 0);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  XWindow named = 0;
  if (XGetWindowProperty(display, owner, check, 0, 1, 0, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && type == XA_WINDOW && count == 1) {
    named = *reinterpret_cast<XWindow*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

bool WindowManagerRuns(XDisplay* display) {
  const XWindow root = DefaultRootWindow(display);
  const XWindow named = NamedCheckWindow(display, root);
  if (named == 0) return false;
  XWindow rootReturn = 0;
  XWindow parent = 0;
  XWindow* children = nullptr;
  unsigned int count = 0;
  bool exists = false;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) exists |= children[i] == named;
    XFree(children);
  }
  return exists && NamedCheckWindow(display, named) == named;
}

// Xephyr, an X server in a window of another (the Xvfb), whose screen can change its size as a
// desktop's does when a monitor changes (Xvfb's cannot): `xrandr -s` on it. Its display number is
// the one it picks itself (-displayfd), as with e2e::Xvfb.
class NestedServer {
 public:
  NestedServer(const std::string& host, const std::string& logPath) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    constexpr int kDisplayFd = 3;
    std::vector<std::string> args = {"Xephyr",    "-displayfd", std::to_string(kDisplayFd),
                                     "-screen",   "1280x1024",  "-resizeable",
                                     "-nolisten", "tcp",        "-noreset"};
    if (const char* cookie = getenv("XAUTHORITY")) args.insert(args.end(), {"-auth", cookie});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = e2e::Environment({{"DISPLAY", host}});
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
    if (posix_spawnp(&pid_, "Xephyr", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    const auto deadline = e2e::After(Seconds(20));
    while (pid_ > 0 && Clock::now() < deadline) {
      pollfd readable{fds[0], POLLIN, 0};
      if (poll(&readable, 1, 50) <= 0) continue;
      char c = 0;
      if (read(fds[0], &c, 1) != 1) break;
      if (c == '\n') {
        display_ = ":" + number;
        break;
      }
      number += c;
    }
    close(fds[0]);
  }
  ~NestedServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  NestedServer(const NestedServer&) = delete;
  NestedServer& operator=(const NestedServer&) = delete;

  const std::string& display() const { return display_; }  // empty when it did not start

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The X server and the window manager of the process, started before winport connects (SDL video
// starts with the first window), so that it reaches them through DISPLAY.
class Session : public ::testing::Environment {
 public:
  void SetUp() override {
    server_ = std::make_unique<e2e::Xvfb>(std::vector<std::string>{}, scratch_.Path("xvfb.log"));
    ASSERT_TRUE(server_->ok()) << "no private Xvfb: " << server_->error();
    displayName_ = server_->display();
    if (const char* kind = getenv("WINPORT_TEST_SERVER");
        kind != nullptr && kind == std::string("xephyr")) {
      nested_ = std::make_unique<NestedServer>(displayName_, scratch_.Path("xephyr.log"));
      ASSERT_FALSE(nested_->display().empty())
          << "Xephyr did not start: " << e2e::ReadFile(scratch_.Path("xephyr.log"));
      displayName_ = nested_->display();
    }
    setenv("DISPLAY", displayName_.c_str(), 1);
    // The test's own connection, as another client has it. Not e2e::XConnection: that installs an
    // error handler of its own for the whole process, which is winport's to install.
    display_ = XOpenDisplay(displayName_.c_str());
    ASSERT_NE(display_, nullptr);
    // A case about a window manager that starts under its window starts it itself.
    const char* starts = getenv("WINPORT_TEST_WM_STARTS");
    if (WindowManagerName() != "none" && (starts == nullptr || starts != std::string("later")))
      StartWindowManager();
  }
  void TearDown() override {
    manager_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
    nested_.reset();
    server_.reset();
  }

  XDisplay* display() const { return display_; }
  bool managed() const { return manager_ != nullptr; }

  // Starts the window manager that WINPORT_TEST_WM names and waits until it runs.
  void StartWindowManager() {
    const std::string name = WindowManagerName();
    ASSERT_NE(name, "none");
    const std::string home = scratch_.Path("home");
    std::filesystem::create_directories(home);
    std::vector<std::string> command;
    if (name == "fvwm") {
      // Commands instead of a configuration file: new windows where the program asks, no icon
      // windows, one page, and the functions a window's Motif hints allow.
      command = {"fvwm", "-s", "-c",
                 "Style * UsePPosition, NoIcon, ClickToFocus, MWMFunctions\nDesktopSize 1x1\n"
                 "EdgeScroll 0 0"};
    } else {
      ASSERT_EQ(name, "openbox") << "WINPORT_TEST_WM names no window manager known here";
      command = {"openbox", "--sm-disable"};
    }
    manager_ =
        std::make_unique<e2e::ChildProcess>(command,
                                            e2e::Environment({{"DISPLAY", displayName_},
                                                              {"HOME", home},
                                                              {"XDG_CONFIG_HOME", home},
                                                              {"XDG_CACHE_HOME", home},
                                                              {"FVWM_USERDIR", home},
                                                              {"SESSION_MANAGER", std::nullopt}}),
                                            scratch_.Path("wm.log"));
    ASSERT_TRUE(manager_->started()) << manager_->error();
    const auto deadline = e2e::After(Seconds(20));
    while (!WindowManagerRuns(display_)) {
      ASSERT_TRUE(manager_->Running()) << name << " ended: " << manager_->Output();
      ASSERT_LT(Clock::now(), deadline) << name << " did not start: " << manager_->Output();
      PollBriefly();
    }
  }

  // Kills the window manager as a crash would, and waits until its check window has gone with it.
  void KillWindowManager() {
    ASSERT_TRUE(manager_);
    manager_->Signal(SIGKILL);
    ASSERT_TRUE(manager_->WaitUntil(e2e::After(Seconds(10))).has_value());
    const auto deadline = e2e::After(Seconds(10));
    while (WindowManagerRuns(display_)) {
      ASSERT_LT(Clock::now(), deadline) << "the killed window manager's check window stays";
      PollBriefly();
    }
  }

  // Runs a command (wmctrl) as another client on this server, to its end.
  void Run(const std::vector<std::string>& command) {
    const auto status = e2e::RunToEnd(command, e2e::Environment({{"DISPLAY", displayName_}}),
                                      scratch_.Path("command.log"), Seconds(20));
    ASSERT_TRUE(status && status->exited && status->code == 0)
        << command[0] << ": " << e2e::ReadFile(scratch_.Path("command.log"));
  }

 private:
  // Between two looks at the server, while waiting (with a bound) for a condition.
  static void PollBriefly() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

  e2e::ScratchDirectory scratch_;
  std::unique_ptr<e2e::Xvfb> server_;
  std::unique_ptr<NestedServer> nested_;
  std::string displayName_;
  XDisplay* display_ = nullptr;
  std::unique_ptr<e2e::ChildProcess> manager_;
};

Session* const kSession = static_cast<Session*>(::testing::AddGlobalTestEnvironment(new Session));

BOOL FullscreenStateOf(IDXGISwapChain* swapChain) {
  BOOL fullscreen = -1;
  EXPECT_EQ(swapChain->GetFullscreenState(&fullscreen, NULL), S_OK);
  return fullscreen;
}

void PressAltEnter(HWND window) {
  const LPARAM altEnter = static_cast<LPARAM>(1u | (0x1Cu << 16) | (KF_ALTDOWN << 16));
  ASSERT_TRUE(PostMessageA(window, WM_SYSKEYDOWN, VK_RETURN, altEnter));
  PumpMessages();
}

// The screen's size as the server has it now (Xlib's DisplayWidth is the size at connection).
e2e::ScreenSize ScreenNow() {
  XWindow root = 0;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  XGetGeometry(kSession->display(), DefaultRootWindow(kSession->display()), &root, &x, &y, &width,
               &height, &border, &depth);
  return {static_cast<int>(width), static_cast<int>(height)};
}

class WindowManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    screen_ = ScreenNow();
    // Shown first, so that the window manager has placed it before the swap chain is made.
    window_ = std::make_unique<TestWindow>(kWidth, kHeight, WS_OVERLAPPEDWINDOW, kTitle);
  }
  void TearDown() override {
    if (pipeline_.swapChain) pipeline_.swapChain->SetFullscreenState(FALSE, NULL);
  }

  HWND hwnd() const { return window_->get(); }

  void Show() {
    ShowWindow(hwnd(), SW_SHOWNORMAL);
    ASSERT_TRUE(PumpUntil([&] { return Viewable(); })) << "the window was not shown";
  }

  void CreateSwapChain(BOOL windowed) {
    DXGI_SWAP_CHAIN_DESC desc = ProgramDesc(hwnd());
    desc.Windowed = windowed;
    pipeline_.Create(D3D10_DRIVER_TYPE_REFERENCE, desc);
    ASSERT_TRUE(pipeline_.swapChain);
  }

  // The X window of the test's window, as the server has it.
  std::optional<e2e::WindowInfo> Seen() {
    XSync(kSession->display(), 0);
    const auto found = e2e::FindByTitle(kSession->display(), kTitle);
    if (found.empty()) return std::nullopt;
    return e2e::Describe(kSession->display(), found.front());
  }
  XWindow XId() {
    const auto seen = Seen();
    return seen ? seen->id : 0;
  }
  bool Viewable() {
    const auto seen = Seen();
    return seen && seen->viewable;
  }

  // Both sides agree that the window covers the screen: the X server, the client area, and the
  // swap chain.
  bool CoversTheScreen() {
    const auto seen = Seen();
    const TestWindow::Size client = window_->ClientSize();
    return seen && seen->viewable && seen->x == 0 && seen->y == 0 && seen->width == screen_.width &&
           seen->height == screen_.height && client.width == screen_.width &&
           client.height == screen_.height && !IsIconic(hwnd()) &&
           FullscreenStateOf(pipeline_.swapChain.get()) == TRUE;
  }

  // Both sides agree that the window is windowed, at its own size, on the screen.
  bool WindowedOnTheScreen() {
    const auto seen = Seen();
    const TestWindow::Size client = window_->ClientSize();
    return seen && seen->viewable && seen->width == kWidth && seen->height == kHeight &&
           seen->x >= 0 && seen->y >= 0 && seen->x + seen->width <= screen_.width &&
           seen->y + seen->height <= screen_.height && client.width == kWidth &&
           client.height == kHeight && !IsIconic(hwnd()) &&
           FullscreenStateOf(pipeline_.swapChain.get()) == FALSE;
  }

  std::string Describe() {
    const auto seen = Seen();
    const TestWindow::Size client = window_->ClientSize();
    std::string text = "X window ";
    text += seen ? std::to_string(seen->width) + "x" + std::to_string(seen->height) + " at " +
                       std::to_string(seen->x) + "," + std::to_string(seen->y) +
                       (seen->viewable ? "" : " (not viewable)")
                 : "not found";
    text += "; client area " + std::to_string(client.width) + "x" + std::to_string(client.height);
    text += IsIconic(hwnd()) ? ", iconic" : "";
    text += FullscreenStateOf(pipeline_.swapChain.get()) ? ", full screen" : ", windowed";
    return text;
  }

  void ExpectFullScreen() {
    EXPECT_TRUE(PumpUntil([&] { return CoversTheScreen(); })) << Describe();
    const HRESULT present = pipeline_.swapChain->Present(0, 0);
    EXPECT_EQ(present, S_OK) << HexResult(present);
  }
  void ExpectWindowed() {
    EXPECT_TRUE(PumpUntil([&] { return WindowedOnTheScreen(); })) << Describe();
    const HRESULT present = pipeline_.swapChain->Present(0, 0);
    EXPECT_EQ(present, S_OK) << HexResult(present);
  }

  // Alt+Enter leaves full screen and enters it again.
  void ExpectAltEnterLeavesAndEnters() {
    PressAltEnter(hwnd());
    ExpectWindowed();
    PressAltEnter(hwnd());
    ExpectFullScreen();
  }

  e2e::ScreenSize screen_ = {};
  std::unique_ptr<TestWindow> window_;
  Pipeline pipeline_;
};

// Minimised and restored by the program (ShowWindow, or the window menu's commands through
// DefWindowProcA) or through the window manager, a full-screen window comes back full screen.
TEST_F(WindowManagerTest, FullScreenSurvivesMinimiseAndRestore) {
  Show();
  CreateSwapChain(TRUE);
  ASSERT_EQ(pipeline_.swapChain->SetFullscreenState(TRUE, NULL), S_OK);
  ExpectFullScreen();
  struct Way {
    const char* name;
    bool needsWindowManager;
    void (*minimise)(HWND, XWindow);
    void (*restore)(HWND, XWindow);
  };
  const Way ways[] = {
      {"ShowWindow", false, [](HWND window, XWindow) { ShowWindow(window, SW_MINIMIZE); },
       [](HWND window, XWindow) { ShowWindow(window, SW_RESTORE); }},
      {"WM_SYSCOMMAND", false,
       [](HWND window, XWindow) { SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); },
       [](HWND window, XWindow) { SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0); }},
      {"the window manager", true,
       [](HWND, XWindow x) {
         XIconifyWindow(kSession->display(), x, DefaultScreen(kSession->display()));
         XFlush(kSession->display());
       },
       [](HWND, XWindow x) {
         // As a task bar restores a window: the EWMH request to activate it.
         XEvent event = {};
         event.xclient.type = ClientMessage;
         event.xclient.window = x;
         event.xclient.message_type = XInternAtom(kSession->display(), "_NET_ACTIVE_WINDOW", 0);
         event.xclient.format = 32;
         event.xclient.data.l[0] = 2;  // from a pager
         XSendEvent(kSession->display(), DefaultRootWindow(kSession->display()), 0,
                    SubstructureNotifyMask | SubstructureRedirectMask, &event);
         XFlush(kSession->display());
       }},
  };
  for (const Way& way : ways) {
    if (way.needsWindowManager && !kSession->managed()) continue;
    SCOPED_TRACE(way.name);
    const XWindow x = XId();
    way.minimise(hwnd(), x);
    // Under a window manager, until it has carried it out too.
    EXPECT_TRUE(PumpUntil([&] {
      return IsIconic(hwnd()) != FALSE && !(kSession->managed() && Viewable());
    })) << Describe();
    EXPECT_EQ(pipeline_.swapChain->Present(0, 0), DXGI_STATUS_OCCLUDED);
    way.restore(hwnd(), x);
    ExpectFullScreen();
  }
  ExpectAltEnterLeavesAndEnters();
}

// Windowed = FALSE on a hidden window: shown, full screen, presenting.
TEST_F(WindowManagerTest, WindowedFalseShowsAHiddenWindowFullScreen) {
  CreateSwapChain(FALSE);
  EXPECT_TRUE(IsWindowVisible(hwnd()));
  ExpectFullScreen();
  EXPECT_FALSE(IsIconic(hwnd()));
  ASSERT_EQ(pipeline_.swapChain->SetFullscreenState(FALSE, NULL), S_OK);
  ExpectWindowed();
}

// The window manager dies under a full-screen window: Alt+Enter still gives the window back, and
// makes it full screen again.
TEST_F(WindowManagerTest, AfterTheWindowManagerDiesAltEnterLeavesFullScreen) {
  ASSERT_TRUE(kSession->managed()) << "a case for a window manager";
  Show();
  CreateSwapChain(TRUE);
  ASSERT_EQ(pipeline_.swapChain->SetFullscreenState(TRUE, NULL), S_OK);
  ExpectFullScreen();
  kSession->KillWindowManager();
  ExpectAltEnterLeavesAndEnters();
}

// The window manager dies under a window: Alt+Enter still makes it full screen.
TEST_F(WindowManagerTest, AfterTheWindowManagerDiesAltEnterEntersFullScreen) {
  ASSERT_TRUE(kSession->managed()) << "a case for a window manager";
  Show();
  CreateSwapChain(TRUE);
  ExpectWindowed();
  kSession->KillWindowManager();
  PressAltEnter(hwnd());
  ExpectFullScreen();
  PressAltEnter(hwnd());
  ExpectWindowed();
}

// A window manager starts under a window that is full screen without one: it keeps the window full
// screen (EWMH's state is on the window), and Alt+Enter gives the window back and takes it again.
TEST_F(WindowManagerTest, WindowManagerThatStartsKeepsFullScreenAndAltEnterLeavesIt) {
  ASSERT_FALSE(kSession->managed()) << "a case for a window manager that starts later";
  Show();
  CreateSwapChain(TRUE);
  ASSERT_EQ(pipeline_.swapChain->SetFullscreenState(TRUE, NULL), S_OK);
  ExpectFullScreen();
  kSession->StartWindowManager();
  if (::testing::Test::IsSkipped()) return;
  // Managed once the window manager has set WM_STATE on it.
  const Atom wmState = XInternAtom(kSession->display(), "WM_STATE", 0);
  EXPECT_TRUE(PumpUntil([&] {
    int count = 0;
    Atom* properties = XListProperties(kSession->display(), XId(), &count);
    const bool managed = std::find(properties, properties + count, wmState) != properties + count;
    if (properties != nullptr) XFree(properties);
    return managed;
  })) << "the window manager does not manage the window";
  ExpectFullScreen();
  ExpectAltEnterLeavesAndEnters();
}

// Another client has the window manager make the window full screen: the swap chain says so, and
// one Alt+Enter gives the window back.
TEST_F(WindowManagerTest, FullScreenMadeByAnotherClientLeavesAtOneAltEnter) {
  ASSERT_TRUE(kSession->managed()) << "a case for a window manager";
  Show();
  CreateSwapChain(TRUE);
  ExpectWindowed();
  char id[32];
  snprintf(id, sizeof id, "0x%lx", XId());
  kSession->Run({"wmctrl", "-i", "-r", id, "-b", "add,fullscreen"});
  ExpectFullScreen();
  PressAltEnter(hwnd());
  ExpectWindowed();
  kSession->Run({"wmctrl", "-i", "-r", id, "-b", "add,fullscreen"});
  ExpectFullScreen();
}

// Without a window manager, the screen shrinks under a full-screen window: leaving full screen
// brings the window back onto the smaller screen, as Windows moves windows back onto a smaller
// desktop. The window was where the smaller screen no longer reaches.
TEST_F(WindowManagerTest, LeavingFullScreenLandsOnTheScreenAsItIsNow) {
  Show();
  ASSERT_TRUE(MoveWindow(hwnd(), 500, 400, kWidth, kHeight, TRUE));
  CreateSwapChain(TRUE);
  ASSERT_TRUE(PumpUntil([&] {
    const auto seen = Seen();
    return seen && seen->x == 500 && seen->y == 400;
  })) << Describe();
  ASSERT_EQ(pipeline_.swapChain->SetFullscreenState(TRUE, NULL), S_OK);
  ExpectFullScreen();
  kSession->Run({"xrandr", "-s", "800x600"});
  ASSERT_TRUE(PumpUntil([&] {
    const e2e::ScreenSize now = ScreenNow();
    return now.width == 800 && now.height == 600;
  })) << "the screen did not shrink";
  screen_ = ScreenNow();
  PressAltEnter(hwnd());
  ExpectWindowed();
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
std::vector<std::pair<HWND, UINT>> closeMessages;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE))
    closeMessages.emplace_back(window, message);
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindowOfClass(const char* className, UINT style, const char* title) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.lpszClassName = className;
  RegisterClassExA(&windowClass);
  return CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150,
                         NULL, NULL, GetModuleHandleA(NULL), NULL);
}

// The allowed actions the window manager lists for the window (_NET_WM_ALLOWED_ACTIONS); nothing
// when it lists none.
std::optional<std::vector<Atom>> AllowedActions(XWindow window) {
  XDisplay* display = kSession->display();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<std::vector<Atom>> actions;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ALLOWED_ACTIONS", 0), 0, 64,
                         0, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && type == XA_ATOM) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    actions.emplace(atoms, atoms + count);
  }
  if (data != nullptr) XFree(data);
  return actions;
}

// CS_NOCLOSE: the window system's close request is ignored, and a window manager that lists its
// allowed actions offers no close for the window; a window of an ordinary class beside it is
// closed by the same request.
TEST(NoCloseTest, CloseRequestIsIgnoredAndNoCloseOffered) {
  const HWND noClose = MakeWindowOfClass("NoCloseTestClass", CS_NOCLOSE, "no close");
  const HWND closable = MakeWindowOfClass("ClosableTestClass", 0, "closable");
  ASSERT_TRUE(noClose && closable);
  XDisplay* display = kSession->display();
  const auto wait = [&](const char* title) {
    std::optional<XWindow> found = e2e::WaitForViewable(display, title, e2e::After(Seconds(10)));
    EXPECT_TRUE(found) << title << " not shown";
    return found.value_or(0);
  };
  const XWindow noCloseX = wait("no close");
  const XWindow closableX = wait("closable");
  ASSERT_TRUE(noCloseX && closableX);

  // Where the window manager takes the Motif hints' functions (fvwm, told so), close is not among
  // what it allows for CS_NOCLOSE. Openbox does not let them take the close button away.
  const Atom close = XInternAtom(display, "_NET_WM_ACTION_CLOSE", 0);
  if (WindowManagerName() == "fvwm") {
    ASSERT_TRUE(PumpUntil([&] { return AllowedActions(closableX).has_value(); }));
    const auto offered = AllowedActions(closableX);
    EXPECT_NE(std::find(offered->begin(), offered->end(), close), offered->end())
        << "an ordinary window is offered close";
    ASSERT_TRUE(PumpUntil([&] { return AllowedActions(noCloseX).has_value(); }));
    const auto noCloseOffered = AllowedActions(noCloseX);
    EXPECT_EQ(std::find(noCloseOffered->begin(), noCloseOffered->end(), close),
              noCloseOffered->end())
        << "close offered for CS_NOCLOSE";
  }

  // The requests are taken in order: once the second window has its close, the first had its
  // chance.
  ASSERT_TRUE(e2e::SendCloseRequest(display, noCloseX));
  ASSERT_TRUE(e2e::SendCloseRequest(display, closableX));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(closable); })) << "the ordinary window stays";
  for (const auto& [window, message] : closeMessages) {
    EXPECT_NE(window, noClose) << "CS_NOCLOSE window got message " << message;
  }
  EXPECT_TRUE(IsWindow(noClose));
  DestroyWindow(noClose);
}

}  // namespace
}  // namespace d3d10_test
