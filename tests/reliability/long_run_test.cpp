// A long run of frames: whatever a frame allocates, opens or creates in the X server must be given
// back, or a program that presents thousands of times a second runs out within hours. After a
// warm-up (the first frames build buffers, shared images, a GL context), resident memory grows by
// at most 1 MB, and neither open descriptors nor the X server's resources for the program grow at
// all.
//
// 60 seconds by default. RELIABILITY_LONG_RUN_SECONDS sets the length (at least 10): in the
// environment, or as a CMake cache variable, which also sets ctest's time limit (CMakeLists.txt).
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "program_fixture.h"
#include "row_name.h"

namespace reliability {
namespace {

constexpr auto kWarmUp = std::chrono::seconds(5);
constexpr auto kSampleEvery = std::chrono::seconds(5);
constexpr long kResidentGrowthKb = 1024;
// The frame counter reports each second; a longer silence means the frames stalled.
constexpr double kLongestSilenceSeconds = 3.0;

long RunSeconds() {
  const char* setting = std::getenv("RELIABILITY_LONG_RUN_SECONDS");
  if (setting == nullptr || *setting == '\0') return RELIABILITY_LONG_RUN_DEFAULT_SECONDS;
  return std::strtol(setting, nullptr, 10);
}

struct Sample {
  double at = 0;  // seconds since the program started
  ProcessFigures process;
  XResources server;
};

class LongRun : public ProgramTest, public ::testing::WithParamInterface<Device> {
 protected:
  // Waits until `until`, watching that the program runs and its frame counter reports.
  void RunUntil(Clock::time_point until) {
    while (Clock::now() < until) {
      ASSERT_TRUE(program_->Running()) << State();
      fps_->Poll();
      const auto last = fps_->lines().empty() ? fpsWatchStart_ : fps_->lines().back().seen;
      longestSilence_ =
          std::max(longestSilence_, std::chrono::duration<double>(Clock::now() - last).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  ::testing::AssertionResult TakeSample(Clock::time_point started, Sample* sample) {
    sample->at = std::chrono::duration<double>(Clock::now() - started).count();
    const auto process = ReadProcessFigures(program_->pid());
    if (!process) return ::testing::AssertionFailure() << "no /proc figures; " << State();
    const auto server = QueryXResources(x(), program_->pid());
    if (!server) {
      return ::testing::AssertionFailure() << "the X server names no connection of pid "
                                           << program_->pid() << " (X-Resource 1.2 missing?)";
    }
    sample->process = *process;
    sample->server = *server;
    fps_->Poll();
    RELIABILITY_FIGURE(
        "%s device at %6.1f s: VmRSS %ld kB, %ld descriptors, %ld threads, X "
        "resources %s, last fps %.0f",
        GetParam().name, sample->at, process->residentKb, process->descriptors, process->threads,
        server->Describe().c_str(), fps_->lines().empty() ? -1.0 : fps_->lines().back().value);
    return ::testing::AssertionSuccess();
  }

  Clock::time_point fpsWatchStart_;
  double longestSilence_ = 0;
};

TEST_P(LongRun, MemoryDescriptorsAndServerResourcesStayFlat) {
  const long seconds = RunSeconds();
  ASSERT_GE(seconds, 10) << "RELIABILITY_LONG_RUN_SECONDS must be at least 10";
  // Under ctest the time limit was set for the length configured then.
  if (const char* limit = std::getenv("RELIABILITY_CTEST_TIMEOUT"); limit != nullptr) {
    ASSERT_LE(seconds + 60, std::strtol(limit, nullptr, 10))
        << "a " << seconds << " s run does not fit ctest's limit of " << limit
        << " s: configure with -DRELIABILITY_LONG_RUN_SECONDS=" << seconds
        << ", or run reliability_long directly";
  }

  ASSERT_NO_FATAL_FAILURE(StartServer());
  const auto started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam().variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsTestColour(window, 640, 480));
  ASSERT_TRUE(KeepsPresenting(started, 1));
  fpsWatchStart_ = Clock::now();

  ASSERT_NO_FATAL_FAILURE(RunUntil(started + kWarmUp));
  Sample first;
  ASSERT_TRUE(TakeSample(started, &first));
  const auto end = started + std::chrono::seconds(seconds);
  Sample last = first;
  for (auto next = started + kWarmUp + kSampleEvery; next < end; next += kSampleEvery) {
    ASSERT_NO_FATAL_FAILURE(RunUntil(next));
    ASSERT_TRUE(TakeSample(started, &last));
  }
  ASSERT_NO_FATAL_FAILURE(RunUntil(end));
  ASSERT_TRUE(TakeSample(started, &last));

  // The run was on the device it was meant for: only the OpenGL device holds a GLX context.
  EXPECT_EQ(first.server.byType.count("GLXContext") != 0, GetParam().openGl)
      << first.server.Describe();

  const long growth = last.process.residentKb - first.process.residentKb;
  RELIABILITY_FIGURE(
      "%s device over %.0f s after warm-up: VmRSS %ld -> %ld kB (%+ld kB), "
      "descriptors %ld -> %ld, X resources %ld -> %ld, pixmaps %lu -> %lu kB, "
      "longest silence of the frame counter %.2f s",
      GetParam().name, last.at - first.at, first.process.residentKb, last.process.residentKb,
      growth, first.process.descriptors, last.process.descriptors, first.server.total,
      last.server.total, first.server.pixmapBytes / 1024, last.server.pixmapBytes / 1024,
      longestSilence_);
  EXPECT_LE(growth, kResidentGrowthKb) << "resident memory grew by " << growth << " kB";
  EXPECT_LE(last.process.descriptors, first.process.descriptors);
  EXPECT_LE(last.server.total, first.server.total)
      << "at " << first.at << " s: " << first.server.Describe() << "\nat " << last.at
      << " s: " << last.server.Describe();
  EXPECT_LE(last.server.pixmapBytes, first.server.pixmapBytes);
  EXPECT_LE(longestSilence_, kLongestSilenceSeconds) << "the frames stalled";

  EXPECT_TRUE(ShowsTestColour(window, 640, 480));
  EXPECT_TRUE(EndedWithZero(CloseAndWait(window)));
}

INSTANTIATE_TEST_SUITE_P(, LongRun, ::testing::Values(kReferenceDevice, kOpenGlDevice), RowName());

}  // namespace
}  // namespace reliability
