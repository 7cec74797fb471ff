// The program takes no input, but its platform still has to take every key and click a user throws
// at the window, turn each into a message and hand it to the window procedure. A flood of them must
// neither stall the frames nor delay the close that follows.
#include <tuple>

#include "program_fixture.h"

namespace reliability {
namespace {

constexpr long kEvents = 10000;
// However much input came before, a close ends the program as promptly as ever: 0.02-0.06 s here.
// The bound is far above that, so that a machine busy with a sanitizer build (1.3 s seen) does not
// fail it, and far below what a close stuck behind a backlog of input takes.
constexpr double kCloseWithinSeconds = 3.0;
// A close that waits behind the whole flood: it must come in the end, however slow the machine.
constexpr Seconds kBehindTheFloodBound{30};

// When the close request follows the flood.
enum class CloseAt {
  // Once the frames are seen to go on after the flood (two fps lines) and the picture shows the
  // test's colour.
  kFramesResumed,
  // Straight after the server has taken the last event, while the program is still working
  // through them. The close request comes after the flood in the connection's order, so it waits
  // for SDL to translate every event before it (0.3 s here, 0.8 s on two busy cores): how long is
  // a matter of speed, printed, not held to the prompt bound. It must come in the end, though: a
  // platform
  // that took input more slowly than it came, or starved it behind frames, would never get to it
  // within the usual bound.
  kStraightAfter,
};

void PrintTo(CloseAt closeAt, std::ostream* out) {
  *out << (closeAt == CloseAt::kFramesResumed ? "once frames resume" : "straight after");
}

class InputFlood : public ProgramTest,
                   public ::testing::WithParamInterface<std::tuple<Device, CloseAt>> {};

TEST_P(InputFlood, KeepsPresentingAndClosesPromptly) {
  const Device& device = std::get<0>(GetParam());
  const CloseAt closeAt = std::get<1>(GetParam());
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const auto started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(StartProgram(device.variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsTestColour(window, 640, 480));
  ASSERT_TRUE(KeepsPresenting(started, 1));
  // Otherwise the server would drop the flood instead of delivering it, and this would prove
  // nothing.
  ASSERT_TRUE(SelectsInput(x(), window)) << "the window takes no key, button or motion events";

  fps_->Poll();
  const std::string fpsBefore = fps_->ValuesSince(started);
  const auto flood = FloodWithInput(x(), window, kEvents);
  ASSERT_TRUE(flood.has_value()) << "XTest is missing or the window went away";
  const auto after = Clock::now();
  RELIABILITY_FIGURE(
      "%s device: %ld events (%ld key, %ld motion, %ld button) taken by the server "
      "in %.3f s",
      device.name, flood->total(), flood->keyEvents, flood->motionEvents, flood->buttonEvents,
      flood->seconds);
  EXPECT_EQ(flood->total(), kEvents);
  ASSERT_TRUE(program_->Running()) << State();

  if (closeAt == CloseAt::kFramesResumed) {
    // Frames go on: two more lines with N > 0 after the flood, and the picture is all the test's
    // colour.
    EXPECT_TRUE(KeepsPresenting(after, 2));
    EXPECT_TRUE(ShowsTestColour(window, 640, 480));
    fps_->Poll();
    RELIABILITY_FIGURE("%s device: fps before the flood: %s; after it: %s", device.name,
                       fpsBefore.c_str(), fps_->ValuesSince(after).c_str());
  }

  const Ending ending =
      CloseAndWait(window, closeAt == CloseAt::kStraightAfter ? kBehindTheFloodBound : kExitBound);
  RELIABILITY_FIGURE(
      "%s device: close request %s the flood: ended %.3f s later", device.name,
      closeAt == CloseAt::kFramesResumed ? "once frames resumed after" : "straight after",
      ending.seconds);
  EXPECT_TRUE(EndedWithZero(ending));
  if (closeAt == CloseAt::kFramesResumed) {
    EXPECT_LT(ending.seconds, kCloseWithinSeconds);
  }
}

INSTANTIATE_TEST_SUITE_P(, InputFlood,
                         ::testing::Combine(::testing::Values(kReferenceDevice, kOpenGlDevice),
                                            ::testing::Values(CloseAt::kFramesResumed,
                                                              CloseAt::kStraightAfter)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == CloseAt::kFramesResumed
                                       ? "_CloseOnceFramesResume"
                                       : "_CloseStraightAfter");
                         });

}  // namespace
}  // namespace reliability
