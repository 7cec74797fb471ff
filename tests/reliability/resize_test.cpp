// A storm of resizes and moves, then (where a window manager can do it) a minimise and a restore,
// while the program presents. The swap chain's buffers stay 640x480 and are stretched over whatever
// the client area is; while minimised, Present answers DXGI_STATUS_OCCLUDED, a success code that
// the program ignores, after resting for up to a refresh period. Through all of it the program
// keeps running, and afterwards every pixel of the client area is drawn to its edges again.
#include <cstdint>
#include <thread>

#include "program_fixture.h"

#include <X11/Xutil.h>

namespace reliability {
namespace {

constexpr int kResizes = 200;
// Every so often the storm waits for the picture to cover the new size, so the program is seen to
// follow it rather than merely to survive requests it never got round to.
constexpr int kCheckEvery = 25;
constexpr int kIconicState = 3;  // WM_STATE values (ICCCM 4.1.3.1)
constexpr int kNormalState = 1;
// How long it stays minimised: longer than the frame counter's period of one second. And the
// processor time it may use meanwhile: a loop that rests in Present uses a few milliseconds a
// second; one that spins, as it did before it rested, takes a core whenever it gets one (all of
// it when idle, a third or more on two busy cores). That it still turns shows after the restore,
// when its frames come back.
constexpr auto kMinimisedFor = std::chrono::milliseconds(1500);
constexpr double kMostWhileMinimised = 0.25;

struct StormCase {
  const char* name;
  // Without a window manager, requests go straight to the window, and ConfigureNotify comes
  // straight back; fvwm turns them into ConfigureRequests and answers as a desktop would.
  bool windowManager;
  // Minimising is the window manager's work (ICCCM: the client asks, the manager unmaps and marks
  // the window iconic). Without one nothing would happen, so only the fvwm case minimises.
  bool minimise;
};
void PrintTo(const StormCase& storm, std::ostream* out) {
  *out << storm.name;
}

class ResizeStorm : public ProgramTest,
                    public ::testing::WithParamInterface<std::tuple<Device, StormCase>> {
 protected:
  // Polls until the window's WM_STATE is `state` and its viewability matches.
  ::testing::AssertionResult Reaches(Window window, long state, bool viewable) {
    const auto deadline = e2e::After(kPictureBound);
    for (;;) {
      const auto info = e2e::Describe(x(), window);
      if (info && info->viewable == viewable && WmState(x(), window) == state) {
        return ::testing::AssertionSuccess();
      }
      if (Clock::now() >= deadline || !program_->Running()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionFailure()
           << "WM_STATE " << WmState(x(), window).value_or(-1) << ", not " << state << " within "
           << kPictureBound.count() << " s; " << State();
  }

  // Polls until `duration` has passed since `since`, and then says whether the program, still
  // running, used at most `seconds` of processor time meanwhile.
  ::testing::AssertionResult StaysAtRest(Clock::time_point since, Clock::duration duration,
                                         double seconds, double* used) {
    const auto first = ReadProcessFigures(program_->pid());
    if (!first) return ::testing::AssertionFailure() << "no /proc figures; " << State();
    while (program_->Running() && Clock::now() - since < duration) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto last = ReadProcessFigures(program_->pid());
    if (!last || !program_->Running()) {
      return ::testing::AssertionFailure() << "the program ended while minimised; " << State();
    }
    *used = last->cpuSeconds - first->cpuSeconds;
    if (*used <= seconds) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "used " << *used << " s of processor time, more than " << seconds << "; " << State();
  }
};

TEST_P(ResizeStorm, KeepsRunningAndEndsDrawnToTheEdges) {
  const auto& [device, storm] = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartServer());
  if (storm.windowManager) {
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  }
  ASSERT_NO_FATAL_FAILURE(StartProgram(device.variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsTestColour(window, 640, 480));

  // Sizes from a fixed sequence (a linear congruential generator), from 1x1 up to nearly the
  // screen, every other one moved as well; each stays on the 1280x1024 screen with room for a
  // frame, since only pixels on the screen can be read back. Where the storm checks the picture,
  // the size is one of the extremes instead: a single pixel, a line, nearly the whole screen.
  const struct {
    int width;
    int height;
  } extremes[] = {{1, 1}, {1150, 900}, {1, 900}, {1150, 1},
                  {2, 2}, {1000, 3},   {3, 700}, {640, 480}};
  std::uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  const auto stormStart = Clock::now();
  int checks = 0;
  for (int i = 1; i <= kResizes; ++i) {
    int width = 1 + next(1150);
    int height = 1 + next(900);
    if (i % kCheckEvery == 0) {
      const auto& extreme =
          extremes[static_cast<std::size_t>(i / kCheckEvery - 1) % std::size(extremes)];
      width = extreme.width;
      height = extreme.height;
    }
    if (i % 2 == 0) {
      XMoveResizeWindow(x(), window, next(40), next(40), static_cast<unsigned>(width),
                        static_cast<unsigned>(height));
    } else {
      XResizeWindow(x(), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
    XFlush(x());
    if (i % kCheckEvery == 0) {
      SCOPED_TRACE("resize " + std::to_string(i) + " to " + std::to_string(width) + "x" +
                   std::to_string(height));
      XSync(x(), False);
      // At the size asked for; under a window manager at whatever size it granted.
      if (storm.windowManager) {
        ASSERT_TRUE(ShowsTestColour(window));
      } else {
        ASSERT_TRUE(ShowsTestColour(window, width, height));
      }
      ++checks;
    }
    ASSERT_TRUE(program_->Running()) << "after resize " << i << "; " << State();
  }
  const double stormSeconds = std::chrono::duration<double>(Clock::now() - stormStart).count();
  RELIABILITY_FIGURE("%s device, %s: %d resizes in %.3f s, drawn at %d of them on the way",
                     device.name, storm.name, kResizes, stormSeconds, checks);

  if (storm.minimise) {
    XIconifyWindow(x(), window, DefaultScreen(x()));
    XSync(x(), False);
    ASSERT_TRUE(Reaches(window, kIconicState, false)) << "minimising";
    // Minimised, it goes on at rest: Present waits up to a refresh period (ending early when the
    // window system has news) before answering DXGI_STATUS_OCCLUDED, so the loop turns a few
    // dozen times a second and its processor time hardly grows. Nothing is shown meanwhile, so
    // the frame counter, which counts shown frames, falls silent: at most the line of frames
    // shown before the minimise reached the program.
    const auto iconic = Clock::now();
    fps_->Poll();
    const std::size_t linesBefore = fps_->lines().size();
    double used = 0;
    ASSERT_TRUE(StaysAtRest(iconic, kMinimisedFor, kMostWhileMinimised, &used))
        << "while minimised";
    fps_->Poll();
    RELIABILITY_FIGURE(
        "%s device, %s: minimised for %.2f s, %.2f s of processor time in it, "
        "%zu fps lines meanwhile",
        device.name, storm.name, std::chrono::duration<double>(Clock::now() - iconic).count(), used,
        fps_->lines().size() - linesBefore);
    EXPECT_LE(fps_->lines().size() - linesBefore, 1u)
        << "frames were shown while minimised: " << fps_->ValuesSince(iconic);

    // Restoring: a map request, which the window manager answers by showing it again.
    XMapWindow(x(), window);
    XSync(x(), False);
    ASSERT_TRUE(Reaches(window, kNormalState, true)) << "restoring";
    EXPECT_TRUE(ShowsTestColour(window)) << "after the restore";
  }

  // A final size, then the whole client area drawn at exactly that size.
  XMoveResizeWindow(x(), window, 10, 10, 800, 600);
  XSync(x(), False);
  EXPECT_TRUE(ShowsTestColour(window, 800, 600));
  EXPECT_TRUE(KeepsPresenting(Clock::now(), 1));
  const Ending ending = CloseAndWait(window);
  EXPECT_TRUE(EndedWithZero(ending));
}

INSTANTIATE_TEST_SUITE_P(
    , ResizeStorm,
    ::testing::Combine(::testing::Values(kReferenceDevice, kOpenGlDevice),
                       ::testing::Values(StormCase{"WithoutWindowManager", false, false},
                                         StormCase{"UnderFvwm", true, true})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace reliability
