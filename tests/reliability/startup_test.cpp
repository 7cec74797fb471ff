// Start-up faults that the end-to-end tests leave out (they cover DISPLAY unset, a server without
// GLX on the default settings, and the Windows build without GLX).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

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

// SDL's X input method would parse the locale's whole Compose table as SDL's video starts, half of
// the time to the first frame, for text the program never takes from it. The table named by
// XCOMPOSEFILE is a FIFO here: a process that opens it to read waits in open() for a writer, which
// the test sees (a non-blocking open for writing succeeds only while a reader has it open), and
// lets go of by opening and closing it. The program must reach its first frame without it.
TEST_F(StartUp, ReadsNoComposeTableOnItsWayToTheFirstFrame) {
  const std::string table = scratch_.Path("Compose");
  ASSERT_EQ(mkfifo(table.c_str(), 0600), 0) << std::strerror(errno);
  const auto readerWaits = [&] {
    const int writer = open(table.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) return false;  // ENXIO: nobody has it open to read
    close(writer);                 // which ends the reader's wait, with an empty table
    return true;
  };
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram({{"XCOMPOSEFILE", table}}));
  const auto deadline = e2e::After(kWindowBound);
  bool read = false;
  while (Output().find("first present:") == std::string::npos && program_->Running() &&
         Clock::now() < deadline) {
    read = read || readerWaits();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  read = read || readerWaits();
  EXPECT_FALSE(read) << "the program opened the Compose table (XCOMPOSEFILE) on its way to the "
                        "first frame";
  ASSERT_NE(Output().find("first present:"), std::string::npos) << "no first frame; " << State();
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  EXPECT_TRUE(ShowsTestColour(window, 640, 480));
  EXPECT_FALSE(readerWaits()) << "the program opened the Compose table while presenting";
  EXPECT_TRUE(EndedWithZero(CloseAndWait(window)));
}

}  // namespace
}  // namespace reliability
