// Closing at any moment: the moment the window first maps (the device may not even exist yet) and
// in the middle of presenting; by the window system's close request and by SIGINT and SIGTERM; on
// both devices. Each way ends the program as a close does, with 0, and takes its window with it.
#include <signal.h>

#include <tuple>

#include "program_fixture.h"

namespace reliability {
namespace {

enum class Moment { kAtMap, kWhilePresenting };

struct Way {
  const char* name;
  int signal;  // 0: a close request (WM_DELETE_WINDOW) through the window system
};
void PrintTo(const Way& way, std::ostream* out) {
  *out << way.name;
}
void PrintTo(Moment moment, std::ostream* out) {
  *out << (moment == Moment::kAtMap ? "at map" : "while presenting");
}

class Closing : public ProgramTest,
                public ::testing::WithParamInterface<std::tuple<Device, Moment, Way>> {};

TEST_P(Closing, EndsWithZero) {
  const auto& [device, moment, way] = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartServer());
  // Watching before the program starts, so the map itself is seen, not a later poll.
  MapWatcher watcher(server_->display());
  ASSERT_TRUE(watcher.ok());
  const auto started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(StartProgram(device.variables));

  Window window = None;
  if (moment == Moment::kAtMap) {
    const auto mapped = watcher.WaitForMap(kTitle, e2e::After(kWindowBound));
    ASSERT_TRUE(mapped.has_value()) << "its window never mapped; " << State();
    window = *mapped;
  } else {
    window = WaitForWindow();
    ASSERT_NE(window, None);
    ASSERT_TRUE(ShowsTestColour(window, 640, 480));
    // Two lines with N > 0: a second or more of frames, not the first one.
    ASSERT_TRUE(KeepsPresenting(started, 2));
  }
  const double asked = std::chrono::duration<double>(Clock::now() - started).count();

  const Ending ending = way.signal == 0 ? CloseAndWait(window) : SignalAndWait(way.signal);
  RELIABILITY_FIGURE("%s device, %s %s: asked %.3f s after start, ended %.3f s later", device.name,
                     moment == Moment::kAtMap ? "at map" : "while presenting", way.name, asked,
                     ending.seconds);
  EXPECT_TRUE(EndedWithZero(ending));
  EXPECT_TRUE(e2e::FindByTitle(x(), kTitle).empty()) << "its window outlived it";
}

INSTANTIATE_TEST_SUITE_P(
    , Closing,
    ::testing::Combine(::testing::Values(kReferenceDevice, kOpenGlDevice),
                       ::testing::Values(Moment::kAtMap, Moment::kWhilePresenting),
                       ::testing::Values(Way{"CloseRequest", 0}, Way{"Sigint", SIGINT},
                                         Way{"Sigterm", SIGTERM})),
    [](const auto& info) {
      // std::get, not a structured binding: its commas would split the macro's arguments.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Moment::kAtMap ? "_AtMap_" : "_Presenting_") +
             std::get<2>(info.param).name;
    });

}  // namespace
}  // namespace reliability
