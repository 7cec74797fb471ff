// What other programs on the same desktop do to the window, as X lets any client do it: drag over
// it from a source that has gone, send it junk, take it into a window of their own and go, stop the
// X server under it. A Windows program would not notice most of it; the program must go on
// presenting, close with 0 when asked, and end within a second of SIGTERM whatever the server
// does. Each case has an X server of its own and a bound on every wait.
#include <X11/Xatom.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "program_fixture.h"

namespace reliability {
namespace {

// This process's connections meet errors by design here (sending to windows that are gone);
// Xlib's default handler would end the test.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// A window manager that holds map requests back, as one that has stalled or lost them does: it
// takes the root's redirection and maps a window only at its `mapAt`-th request for it (never, for
// 0). Other requests it grants as asked. Its own connection (libxcb, thread-safe) and thread, so
// that it answers while the test waits on the program.
class MapHoldingWindowManager {
 public:
  MapHoldingWindowManager(const std::string& display, int mapAt) : mapAt_(mapAt) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_) != 0 || pipe(wake_) != 0) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t redirect =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        connection_,
        xcb_change_window_attributes_checked(connection_, root, XCB_CW_EVENT_MASK, &redirect));
    if (error != nullptr) {
      free(error);
      return;
    }
    thread_ = std::thread([this] { Run(); });
    running_ = true;
  }
  ~MapHoldingWindowManager() {
    if (running_) {
      const char byte = 0;
      static_cast<void>(write(wake_[1], &byte, 1));
      thread_.join();
    }
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
    xcb_disconnect(connection_);
  }
  bool running() const { return running_; }
  int requests() const { return requests_.load(); }
  // The window of the first map request, None before it.
  Window requested() const { return requested_.load(); }

 private:
  void Run() {
    pollfd waits[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (poll(waits, 2, -1) >= 0 && waits[1].revents == 0) {
      if (xcb_connection_has_error(connection_) != 0) return;
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        Take(event);
        free(event);
      }
      xcb_flush(connection_);
    }
  }
  void Take(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_MAP_REQUEST: {
        const auto* request = reinterpret_cast<const xcb_map_request_event_t*>(event);
        Window none = None;
        requested_.compare_exchange_strong(none, request->window);
        if (++requests_ == mapAt_) xcb_map_window(connection_, request->window);
        break;
      }
      case XCB_CONFIGURE_REQUEST: {
        const auto* request = reinterpret_cast<const xcb_configure_request_event_t*>(event);
        uint32_t values[7] = {};
        int count = 0;
        uint16_t mask = 0;
        const auto take = [&](uint16_t field, uint32_t value) {
          if ((request->value_mask & field) == 0) return;
          mask |= field;
          values[count++] = value;
        };
        take(XCB_CONFIG_WINDOW_X, static_cast<uint32_t>(request->x));
        take(XCB_CONFIG_WINDOW_Y, static_cast<uint32_t>(request->y));
        take(XCB_CONFIG_WINDOW_WIDTH, request->width);
        take(XCB_CONFIG_WINDOW_HEIGHT, request->height);
        take(XCB_CONFIG_WINDOW_BORDER_WIDTH, request->border_width);
        take(XCB_CONFIG_WINDOW_SIBLING, request->sibling);
        take(XCB_CONFIG_WINDOW_STACK_MODE, request->stack_mode);
        xcb_configure_window(connection_, request->window, mask, values);
        break;
      }
      default:
        break;
    }
  }

  const int mapAt_;
  xcb_connection_t* connection_ = nullptr;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  bool running_ = false;
  std::atomic<int> requests_{0};
  std::atomic<Window> requested_{None};
};

class Neighbours : public ProgramTest, public ::testing::WithParamInterface<Device> {
 protected:
  void SetUp() override { XSetErrorHandler(IgnoreXError); }

  // The program on its own server, presenting the test colour.
  Window StartPresenting() {
    StartServer();
    StartProgram(GetParam().variables);
    const Window window = WaitForWindow();
    EXPECT_NE(window, None) << State();
    if (window != None) {
      EXPECT_TRUE(ShowsTestColour(window));
    }
    return window;
  }

  // Goes on presenting after what was done to it, without an X error in its output, and ends with
  // 0 on a close request.
  void StillPresentsAndClosesWithZero(Window window) {
    if (const auto status = program_->WaitUntil(Clock::now() + std::chrono::milliseconds(500))) {
      FAIL() << "the program ended: " << (status ? status->Describe() : "?") << "; " << State();
    }
    ASSERT_TRUE(KeepsPresenting(Clock::now(), 2)) << State();
    const std::string output = Output();
    EXPECT_EQ(output.find("X Error of failed request"), std::string::npos) << output;
    EXPECT_TRUE(EndedWithZero(CloseAndWait(window))) << State();
  }

  void SendClientMessage(Window window, Atom type, const long (&data)[5]) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(x(), window, False, NoEventMask, &event);
  }

  // A window of this client's, destroyed at once: its id names nothing any more.
  Window GoneWindow() {
    const Window made = XCreateSimpleWindow(x(), DefaultRootWindow(x()), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x(), made);
    XSync(x(), False);
    return made;
  }
};

// A drag passes over the window and its source has gone (the dragging program quit mid-drag): the
// window takes no drops, so it does not even say it could.
TEST_P(Neighbours, DragFromAGoneSourceChangesNothing) {
  const Window window = StartPresenting();
  ASSERT_NE(window, None);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom aware = XInternAtom(x(), "XdndAware", False);
  XGetWindowProperty(x(), window, aware, 0, 1, False, AnyPropertyType, &type, &format, &count,
                     &after, &data);
  if (data != nullptr) XFree(data);
  EXPECT_EQ(type, static_cast<Atom>(None)) << "the window announces itself as a drop target";

  const Atom enter = XInternAtom(x(), "XdndEnter", False);
  const Atom position = XInternAtom(x(), "XdndPosition", False);
  const Atom leave = XInternAtom(x(), "XdndLeave", False);
  const Atom drop = XInternAtom(x(), "XdndDrop", False);
  const Atom uriList = XInternAtom(x(), "text/uri-list", False);
  const Atom copy = XInternAtom(x(), "XdndActionCopy", False);
  for (int drag = 0; drag < 20; ++drag) {
    const auto source = static_cast<long>(GoneWindow());
    SendClientMessage(window, enter, {source, 5L << 24, static_cast<long>(uriList), 0, 0});
    for (int step = 0; step < 10; ++step) {
      SendClientMessage(
          window, position,
          {source, 0, (100L + step) << 16 | (100L + step), CurrentTime, static_cast<long>(copy)});
    }
    SendClientMessage(window, drag % 2 == 0 ? drop : leave, {source, 0, CurrentTime, 0, 0});
  }
  XSync(x(), False);
  StillPresentsAndClosesWithZero(window);
}

// Thousands of client messages of random types and contents, and of the types the window does
// know (drag and drop, WM_PROTOCOLS) with random contents.
TEST_P(Neighbours, JunkClientMessagesAreIgnored) {
  const Window window = StartPresenting();
  ASSERT_NE(window, None);
  std::mt19937 random(12345);
  const Atom known[] = {XInternAtom(x(), "XdndEnter", False),
                        XInternAtom(x(), "XdndPosition", False),
                        XInternAtom(x(), "XdndDrop", False), XInternAtom(x(), "XdndLeave", False),
                        XInternAtom(x(), "WM_PROTOCOLS", False)};
  for (int i = 0; i < 3000; ++i) {
    const Atom type = i % 2 == 0 ? static_cast<Atom>(random()) : known[random() % std::size(known)];
    long data[5];
    for (long& word : data) word = static_cast<long>(random());
    // Keep WM_DELETE_WINDOW out of the junk: that one is a close request.
    if (type == known[4]) data[0] = static_cast<long>(XInternAtom(x(), "WM_TAKE_FOCUS", False));
    SendClientMessage(window, type, data);
    if (i % 500 == 0) XSync(x(), False);
  }
  XSync(x(), False);
  StillPresentsAndClosesWithZero(window);
}

// Another client takes the window into a window of its own (without adding it to its save-set)
// and exits: the server destroys its windows, and the program's with them. The program is told
// its window was destroyed and ends as after a close. Several times over: whether the window is
// gone before the program hides it is a race.
TEST_P(Neighbours, TakenAwayAndDestroyedEndsWithZero) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Window window = StartPresenting();
    ASSERT_NE(window, None);
    {
      e2e::XConnection taker(server_->display().c_str());
      ASSERT_TRUE(taker.ok());
      XSetErrorHandler(IgnoreXError);
      const Window holder = XCreateSimpleWindow(taker.get(), taker.root(), 0, 0, 800, 600, 0, 0, 0);
      XMapWindow(taker.get(), holder);
      XReparentWindow(taker.get(), window, holder, 0, 0);
      XSync(taker.get(), False);
    }  // its connection closes: the server destroys the holder and the window in it
    const auto start = Clock::now();
    const auto status = program_->WaitUntil(start + std::chrono::seconds(3));
    RELIABILITY_FIGURE("round %d: ended %.3f s later", round,
                       std::chrono::duration<double>(Clock::now() - start).count());
    ASSERT_TRUE(status.has_value()) << "still running 3 s after its window went; " << State();
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << "; " << State();
    program_.reset();
    x_.reset();
    server_.reset();
  }
}

// The X server stopped (SIGSTOP) while frames are presented: the program's thread waits inside a
// call to the server that cannot be answered. SIGTERM still ends it within a second.
TEST_P(Neighbours, SigtermEndsItWhileTheServerIsStopped) {
  const Window window = StartPresenting();
  ASSERT_NE(window, None);
  ASSERT_GT(server_->pid(), 0);
  kill(server_->pid(), SIGSTOP);
  // Whatever the program was doing, it is soon waiting for the server: its next put or swap.
  const Ending ending = SignalAndWait(SIGTERM, Seconds(3));
  kill(server_->pid(), SIGCONT);
  ASSERT_TRUE(ending.status.has_value()) << "still running 3 s after SIGTERM; " << State();
  RELIABILITY_FIGURE("%s: ended %.3f s after SIGTERM (%s)", GetParam().name, ending.seconds,
                     ending.status->Describe().c_str());
  // The watch allows the thread 750 ms inside the call; the rest is slack for a loaded machine.
  EXPECT_LT(ending.seconds, 1.5) << State();
  EXPECT_TRUE(ending.status->signal == SIGTERM ||
              (ending.status->exited && ending.status->code == 0))
      << ending.status->Describe() << "; " << State();
}

// The window manager lost the first request to map the window (openbox 3.6.1 does, for a request
// that comes in while it starts): the window is asked for again and shown, and the program goes on.
TEST_P(Neighbours, AMapRequestTheWindowManagerLostIsMadeAgain) {
  StartServer();
  MapHoldingWindowManager manager(server_->display(), 2);
  ASSERT_TRUE(manager.running());
  StartProgram(GetParam().variables);
  const Window window = WaitForWindow();
  ASSERT_NE(window, None) << manager.requests() << " map requests; " << State();
  EXPECT_TRUE(ShowsTestColour(window));
  StillPresentsAndClosesWithZero(window);
}

// A window manager that never maps the window (stalled, or refusing it): ShowWindow returns, as on
// Windows, which waits for no window manager; the program runs its loop and closes when asked.
TEST_P(Neighbours, AWindowManagerThatNeverMapsTheWindowHangsNothing) {
  StartServer();
  MapHoldingWindowManager manager(server_->display(), 0);
  ASSERT_TRUE(manager.running());
  StartProgram(GetParam().variables);
  const auto deadline = e2e::After(kWindowBound);
  while (manager.requested() == None && Clock::now() < deadline && program_->Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const Window window = manager.requested();
  ASSERT_NE(window, None) << "no map request came; " << State();
  ASSERT_TRUE(KeepsReporting(Clock::now(), 2)) << State();
  EXPECT_GE(manager.requests(), 2) << "the map was not asked for again";
  EXPECT_TRUE(EndedWithZero(CloseAndWait(window))) << State();
}

INSTANTIATE_TEST_SUITE_P(, Neighbours, ::testing::Values(kReferenceDevice, kOpenGlDevice),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
