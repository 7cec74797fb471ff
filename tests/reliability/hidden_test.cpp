// A window nobody can see: fully covered by another window, where no compositor runs, so that
// the X server says so (VisibilityNotify). The reference device goes on showing its frames into
// it, so that the window holds the newest when it comes back into view, but Present then rests a
// refresh period each time: the program keeps running and presenting, and uses next to no
// processor time. Uncovered, it shows its colour to the edges again.
#include <thread>

#include "program_fixture.h"

namespace reliability {
namespace {

// As long as the minimised case of the resize storm, and the same bound on processor time: a
// loop that rests uses a few milliseconds a second, one that spins a third of a core or more.
constexpr auto kCoveredFor = std::chrono::milliseconds(1500);
constexpr double kMostWhileCovered = 0.25;

class HiddenWindow : public ProgramTest {};

TEST_F(HiddenWindow, CoveredRestsAndComesBack) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsTestColour(window, 640, 480));

  // Over the whole screen, and no window manager to move it: the program's window is covered.
  const int screen = DefaultScreen(x());
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  const Window cover = XCreateWindow(
      x(), RootWindow(x(), screen), 0, 0, static_cast<unsigned>(DisplayWidth(x(), screen)),
      static_cast<unsigned>(DisplayHeight(x(), screen)), 0, CopyFromParent, InputOutput,
      CopyFromParent, CWOverrideRedirect, &attributes);
  XMapRaised(x(), cover);
  XSync(x(), False);

  const auto covered = Clock::now();
  const auto first = ReadProcessFigures(program_->pid());
  ASSERT_TRUE(first) << State();
  while (program_->Running() && Clock::now() - covered < kCoveredFor) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const auto last = ReadProcessFigures(program_->pid());
  ASSERT_TRUE(last && program_->Running()) << "the program ended while covered; " << State();
  const double used = last->cpuSeconds - first->cpuSeconds;
  RELIABILITY_FIGURE("covered for %.2f s: %.3f s of processor time",
                     std::chrono::duration<double>(Clock::now() - covered).count(), used);
  EXPECT_LE(used, kMostWhileCovered) << "while covered; " << State();
  // It still presents, a frame each refresh period or so: the frame counter goes on.
  EXPECT_TRUE(KeepsPresenting(covered, 1)) << "while covered";

  XDestroyWindow(x(), cover);
  XSync(x(), False);
  EXPECT_TRUE(ShowsTestColour(window, 640, 480)) << "after the cover went";
}

}  // namespace
}  // namespace reliability
