// A short run of the program under valgrind's memcheck on each device: start-up, a few seconds of
// frames, a close.
// Invalid reads and writes, and decisions on uninitialised memory, are errors (exit code 99).
// Leaks are not: the program holds its interface references until the process ends, as the
// platform allows, so what it still holds then is reported but not counted. The system libraries'
// own findings (glibc, Mesa, SDL, Xlib) are suppressed by valgrind.supp, which says why for each.
// SDL's D-Bus start-up forks a child that only tries to exec dbus-launch: memcheck follows that
// fork too, and --child-silent-after-fork keeps the child's report out of the program's.
#include <initializer_list>
#include <regex>

#include "program_fixture.h"
#include "row_name.h"

namespace reliability {
namespace {

// Memcheck runs the program twenty to fifty times slower; these bound each step, they do not pace
// it.
// Start-up alone takes 11 s on an idle machine and 40 s on two cores shared with other cases.
constexpr Seconds kValgrindWindowBound{90};
constexpr Seconds kValgrindPictureBound{30};
constexpr Seconds kValgrindExitBound{30};
// Frames to see before closing: the loop has run a good many times by then.
constexpr std::size_t kFpsLines = 2;

class Valgrind : public ProgramTest, public ::testing::WithParamInterface<Device> {};

TEST_P(Valgrind, ShortRunHasNoMemoryErrors) {
  const std::string log = scratch_.Path("memcheck.log");
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const auto started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(
      StartProgram(kReferenceDevice.variables,
                   {"valgrind", "--tool=memcheck", "--error-exitcode=99",
                    "--errors-for-leak-kinds=none", "--track-origins=yes", "--num-callers=30",
                    "--gen-suppressions=all", "--child-silent-after-fork=yes",
                    "--suppressions=" RELIABILITY_VALGRIND_SUPPRESSIONS, "--log-file=" + log}));
  const Window window = WaitForWindow(kValgrindWindowBound);
  ASSERT_NE(window, None) << e2e::ReadFile(log);
  EXPECT_TRUE(ShowsTestColour(window, 640, 480, kValgrindPictureBound));
  EXPECT_TRUE(KeepsPresenting(started, kFpsLines, kValgrindPictureBound));
  fps_->Poll();
  RELIABILITY_FIGURE("%s device under memcheck: window after %.1f s, fps %s", GetParam().name,
                     std::chrono::duration<double>(Clock::now() - started).count(),
                     fps_->ValuesSince(started).c_str());

  const Ending ending = CloseAndWait(window, kValgrindExitBound);
  const std::string report = e2e::ReadFile(log);
  // The program's own lines, "==<pid>== ...": memcheck runs in the program's process.
  const std::string prefix = "==" + std::to_string(program_->pid()) + "== ";
  std::smatch summary;
  const bool summarised =
      std::regex_search(report, summary, std::regex(prefix + R"((ERROR SUMMARY: [^\n]*))"));
  RELIABILITY_FIGURE("%s device, memcheck: %s; run %.1f s, ended %.1f s after the close request",
                     GetParam().name, summarised ? summary.str(1).c_str() : "no summary",
                     std::chrono::duration<double>(Clock::now() - started).count(), ending.seconds);
  std::smatch leaks;
  for (const char* kind :
       {"definitely lost", "indirectly lost", "possibly lost", "still reachable"}) {
    if (std::regex_search(report, leaks, std::regex(prefix + " *(" + kind + R"(: [^\n]*))"))) {
      RELIABILITY_FIGURE("%s device, memcheck (not counted): %s", GetParam().name,
                         leaks.str(1).c_str());
    }
  }
  EXPECT_TRUE(summarised) << report;
  // 99: memcheck found errors; its report says where, with a suppression for each.
  EXPECT_TRUE(EndedWithZero(ending)) << "memcheck's report:\n" << report;
}

// Both devices: the reference device's shared images and the OpenGL device's context (on llvmpipe,
// which memcheck runs at about 180 frames a second here).
INSTANTIATE_TEST_SUITE_P(, Valgrind, ::testing::Values(kReferenceDevice, kOpenGlDevice), RowName());

}  // namespace
}  // namespace reliability
