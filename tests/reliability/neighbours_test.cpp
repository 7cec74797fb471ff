// What other programs on the same desktop do to the window, as X lets any client do it: drag over
// it from a source that has gone, send it junk, take it into a window of their own and go, stop the
// X server under it. A Windows program would not notice most of it; the program must go on
// presenting, close with 0 when asked, and end within a second of SIGTERM whatever the server
// does. Each case has an X server of its own and a bound on every wait.
#include <X11/Xatom.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <string>

#include "program_fixture.h"

namespace reliability {
namespace {

// This process's connections meet errors by design here (sending to windows that are gone);
// Xlib's default handler would end the test.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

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

INSTANTIATE_TEST_SUITE_P(, Neighbours, ::testing::Values(kReferenceDevice, kOpenGlDevice),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
