// Start-up faults that the end-to-end tests leave out (they cover DISPLAY unset, a server without
// GLX on the default settings, and the Windows build without GLX).
#include <sys/stat.h>

#include "program_fixture.h"

namespace reliability {
namespace {

class StartUp : public ProgramTest {};

// DISPLAY names a server that is not there: not the same as no DISPLAY at all, since everything
// up to the connection believes there is one. The program must still say why it cannot go on, on
// standard error since no box can be shown, and end with 1 rather than wait or crash.
TEST_F(StartUp, UnreachableDisplayReportsTheFailureAndExitsWithOne) {
  // A display number no server here uses: no socket for it, and a connection is refused.
  std::string display;
  for (int number = 4000; number < 4100 && display.empty(); ++number) {
    struct stat info;
    const std::string name = ":" + std::to_string(number);
    if (stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &info) == 0) continue;
    if (e2e::XConnection probe(name.c_str()); !probe.ok()) display = name;
  }
  ASSERT_FALSE(display.empty()) << "every display from :4000 to :4099 answers";

  Variables variables = e2e::WithoutWayland(scratch_);
  variables.emplace("DISPLAY", display);
  ASSERT_NO_FATAL_FAILURE(StartProgram(variables));
  const auto status = program_->WaitUntil(e2e::After(kExitBound));
  ASSERT_TRUE(status.has_value()) << "still running " << kExitBound.count() << " s later; "
                                  << State();
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe() << "; " << State();
  EXPECT_NE(Output().find("Error: Failed to create device and swap chain.\n"), std::string::npos)
      << "its output:\n"
      << Output();
}

// The setting that admits a software renderer, on a server with no GLX at all: the OpenGL device
// still cannot be had, and the program must fall back to the reference device as it does without
// the setting, rather than fail or show an error.
TEST_F(StartUp, SoftwareRendererSettingWithoutGlxFallsBackToReferenceDevice) {
  ASSERT_NO_FATAL_FAILURE(StartServer({"-extension", "GLX"}));
  const auto started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(StartProgram(kOpenGlDevice.variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  EXPECT_TRUE(ShowsTestColour(window, 640, 480));
  EXPECT_TRUE(KeepsPresenting(started, 2));
  EXPECT_TRUE(e2e::FindByTitle(x(), "Error").empty()) << "an error box is up";
  EXPECT_EQ(Output().find("Error"), std::string::npos) << Output();
  EXPECT_TRUE(EndedWithZero(CloseAndWait(window)));
}

}  // namespace
}  // namespace reliability
