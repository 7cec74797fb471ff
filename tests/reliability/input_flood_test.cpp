// The program takes no input, but its platform still has to take every key and click a user throws
// at the window, turn each into a message and hand it to the window procedure. A flood of them must
// neither stall the frames nor delay the close that follows.
#include "program_fixture.h"

namespace reliability {
namespace {

constexpr long kEvents = 10000;
// A close once the flood is over: as prompt as ever, however much input came before.
constexpr double kCloseWithinSeconds = 1.0;

class InputFlood : public ProgramTest, public ::testing::WithParamInterface<Device> {};

TEST_P(InputFlood, KeepsPresentingBlackAndClosesWithinOneSecond) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const auto started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam().variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(BecomesBlack(window, 640, 480));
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
      GetParam().name, flood->total(), flood->keyEvents, flood->motionEvents, flood->buttonEvents,
      flood->seconds);
  EXPECT_EQ(flood->total(), kEvents);
  ASSERT_TRUE(program_->Running()) << State();

  // Frames go on: two more lines with N > 0 after the flood, and the picture is still all black.
  EXPECT_TRUE(KeepsPresenting(after, 2));
  EXPECT_TRUE(BecomesBlack(window, 640, 480));
  fps_->Poll();
  RELIABILITY_FIGURE("%s device: fps before the flood: %s; after it: %s", GetParam().name,
                     fpsBefore.c_str(), fps_->ValuesSince(after).c_str());

  const Ending ending = CloseAndWait(window);
  RELIABILITY_FIGURE("%s device: close request after the flood: ended %.3f s later",
                     GetParam().name, ending.seconds);
  EXPECT_TRUE(EndedWithZero(ending));
  EXPECT_LT(ending.seconds, kCloseWithinSeconds);
}

INSTANTIATE_TEST_SUITE_P(, InputFlood, ::testing::Values(kReferenceDevice, kOpenGlDevice),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
