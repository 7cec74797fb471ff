// GetTickCount is a 32-bit count of milliseconds that wraps to 0 after 49.7 days. Winport's
// setting WINPORT_TICK_START_MS starts it just below the wrap, so a real run crosses it in seconds:
// the run loop, the frame counter and the presenting all carry on across it.
#include "program_fixture.h"

namespace reliability {
namespace {

// 2^32 - 3000: the count wraps three seconds after it is first read.
constexpr const char* kTickStart = "4294964296";
constexpr auto kBeforeWrap = std::chrono::seconds(3);

class TickWrap : public ProgramTest {};

TEST_F(TickWrap, KeepsRenderingAcrossTheWrap) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const auto started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(StartProgram({{"WINPORT_TICK_START_MS", kTickStart}}));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsTestColour(window, 640, 480));
  ASSERT_TRUE(KeepsPresenting(started, 1));
  // The count is first read before the first frame, and the first fps line comes after that
  // frame: so the wrap has happened by three seconds after that line.
  const auto firstLine = fps_->lines().front().seen;
  const auto wrapped = firstLine + kBeforeWrap;
  RELIABILITY_FIGURE("first fps line %.2f s after start; the count wraps by %.2f s",
                     std::chrono::duration<double>(firstLine - started).count(),
                     std::chrono::duration<double>(wrapped - started).count());

  // Three more seconds of frames after the wrap: the run spans at least six seconds of them.
  EXPECT_TRUE(KeepsPresenting(wrapped, 3, Seconds(kBeforeWrap) + kPictureBound));
  fps_->Poll();
  RELIABILITY_FIGURE("fps lines: %s; of them after the wrap: %s",
                     fps_->ValuesSince(started).c_str(), fps_->ValuesSince(wrapped).c_str());
  RELIABILITY_FIGURE("ran %.2f s in all",
                     std::chrono::duration<double>(Clock::now() - started).count());
  EXPECT_TRUE(ShowsTestColour(window, 640, 480));
  // The setting was taken (winport says so when it is not).
  EXPECT_EQ(Output().find("WINPORT_TICK_START_MS"), std::string::npos) << Output();

  EXPECT_TRUE(EndedWithZero(CloseAndWait(window)));
}

}  // namespace
}  // namespace reliability
