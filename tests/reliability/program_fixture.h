// One run of the test program (tests/support/test_program.cpp: the program's window, device and
// loop, clearing to the colour the test names) in a private X server, for a reliability test: the
// server (and a window manager when the case needs one), the program, its fps lines, and bounded
// waits for what a test looks for. Everything it starts ends with the test, whatever the test's
// outcome.
#pragma once

// GoogleTest before Xlib, whose macros None and Bool would break its templates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "reliability_support.h"
#include "x11_window.h"

namespace reliability {

constexpr const char* kTitle = "Varnholt Direct3D 10 Tutorial";
// What the test program is asked to clear to: channels of 0 or 255 alone, which every depth of
// screen shows exactly; neither an uncleared buffer's black nor the root's white; and changed by a
// swap of red and blue.
constexpr std::uint32_t kTestColour = 0xffff00;
// Bounds, not pauses: each wait ends as soon as its condition holds. Generous, because the cases
// run side by side on as few as two cores, each program presenting as fast as it can.
constexpr Seconds kWindowBound{20};
constexpr Seconds kPictureBound{10};
constexpr Seconds kExitBound{5};

using Variables = std::map<std::string, std::optional<std::string>>;

// The devices a run can use here, as winport's settings select them.
struct Device {
  const char* name;
  Variables variables;
  bool openGl;  // whether the X server should hold a GLX context for the program
};
// Xvfb's GLX has only llvmpipe, which the hardware device refuses: the CPU reference device.
inline const Device kReferenceDevice{"Reference", {}, false};
// Winport's setting admits llvmpipe: the OpenGL device.
inline const Device kOpenGlDevice{"OpenGl", {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "1"}}, true};
inline void PrintTo(const Device& device, std::ostream* out) {
  *out << device.name;
}

// How a run ended, and how long after it was asked to.
struct Ending {
  std::optional<e2e::ExitStatus> status;  // nothing: still running at the bound (then killed)
  double seconds = 0;
};

// Prints one measured figure so that it shows in the test's output and in ctest's log.
#define RELIABILITY_FIGURE(...)   \
  do {                            \
    std::printf("[ figure   ] "); \
    std::printf(__VA_ARGS__);     \
    std::printf("\n");            \
    std::fflush(stdout);          \
  } while (0)

class ProgramTest : public ::testing::Test {
 protected:
  // A private Xvfb with these extra arguments, and a connection to it.
  void StartServer(const std::vector<std::string>& arguments = {});
  // fvwm on that server (see WindowManager).
  void StartWindowManager();
  // The test program on that server, clearing to kTestColour, with these environment changes and
  // WINPORT_FPS=1. `launcher` goes before it on the command line (valgrind and its options);
  // `program` is the built one (BuiltProgram) unless a copy of it is named.
  void StartProgram(Variables variables = {}, const std::vector<std::string>& launcher = {},
                    const std::string& program = {});
  static std::string BuiltProgram();

  Window WaitForWindow(Seconds bound = kWindowBound);

  // Polls until every pixel of the window is kTestColour (at this size, when given). The server's
  // root is white and windows have no background, so that colour to the edges means the program
  // drew it all.
  ::testing::AssertionResult ShowsTestColour(Window window, int width = 0, int height = 0,
                                             Seconds bound = kPictureBound);

  // Polls the fps lines until `count` with N > 0 (KeepsReporting: any N) have come after `since`.
  ::testing::AssertionResult KeepsPresenting(Clock::time_point since, std::size_t count,
                                             Seconds bound = kPictureBound) {
    return FpsLinesCome(since, count, true, bound);
  }
  ::testing::AssertionResult KeepsReporting(Clock::time_point since, std::size_t count,
                                            Seconds bound = kPictureBound) {
    return FpsLinesCome(since, count, false, bound);
  }
  ::testing::AssertionResult FpsLinesCome(Clock::time_point since, std::size_t count,
                                          bool positiveOnly, Seconds bound);

  // Asks it to end (a close request to `window`, or a signal) and waits, timing the end.
  Ending CloseAndWait(Window window, Seconds bound = kExitBound);
  Ending SignalAndWait(int signal, Seconds bound = kExitBound);
  // Ended by itself with exit code 0.
  ::testing::AssertionResult EndedWithZero(const Ending& ending);

  Display* x() const { return x_->get(); }
  std::string Output() const { return program_ ? program_->Output() : std::string(); }
  // For a failure message: whether it still runs, and what it wrote.
  std::string State();

  // Members end in reverse: the program, the window manager, the connection, the server.
  e2e::ScratchDirectory scratch_;
  std::unique_ptr<e2e::Xvfb> server_;
  std::unique_ptr<e2e::XConnection> x_;
  std::unique_ptr<WindowManager> windowManager_;
  std::unique_ptr<e2e::ChildProcess> program_;
  std::unique_ptr<FpsLog> fps_;
};

}  // namespace reliability
