// The program's frame loop allocates nothing: the real Linux build, in a private Xvfb, with the
// allocation counter (alloc_counter.cpp) preloaded. The counter watches 5,000 frames after a
// warm-up of 200 and writes what it saw, sorted by whom each allocation was for; the test then
// closes the window as a user would.
//
// What the program and winport allocate is held to zero. Two libraries under them allocate in
// ways no caller can change, and are held to exactly what they cost:
// - libxcb reads each event from the server into two blocks of its own (freed by Xlib at once).
//   The CPU presenter asks for a ShmCompletion event once a burst of puts (every third at 640x480),
//   which tells it that every put up to that one is done: under one block a frame, and never more
//   than one: an event every frame would double it, and a round trip per frame (XSync,
//   XGetGeometry) would add its reply's.
// - Xlib grows the pool of its event queue's entries when more events wait at once than ever
//   before: a few times in a run, never per frame.
// On the OpenGL device the driver is Mesa's llvmpipe here (a software renderer, allowed by
// WINPORT_ALLOW_SOFTWARE_RENDERER=1), which allocates inside every swap and every clear of its own
// accord; those are reported, and everything outside the driver is held to zero.
// GoogleTest before Xlib, whose macros None and Bool would break its templates.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "harness.h"
#include "x11_window.h"

namespace {

using e2e::After;
using e2e::Seconds;

constexpr const char* kTitle = "Varnholt Direct3D 10 Tutorial";
constexpr long kFrames = 5000;
// Bounds, not pauses: 5,200 frames take well under a second here, but the suite may share the
// machine with builds and other servers.
constexpr Seconds kReportBound{60};
constexpr Seconds kExitBound{10};

struct Report {
  std::map<std::string, std::string> values;
  std::string stacks;  // everything from the first "stack" line on

  std::string Text(const std::string& key) const {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
  }
  long Number(const std::string& key) const {
    const auto found = values.find(key);
    return found == values.end() ? -1 : std::stol(found->second);
  }
};

Report ParseReport(const std::string& text) {
  Report report;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("stack ", 0) == 0 || !report.stacks.empty()) {
      report.stacks += line + "\n";
      continue;
    }
    const auto space = line.find(' ');
    if (space != std::string::npos) report.values[line.substr(0, space)] = line.substr(space + 1);
  }
  return report;
}

struct Device {
  const char* name;
  // Changes to the program's environment that choose the device.
  std::map<std::string, std::optional<std::string>> environment;
  // The call its presenter makes once per frame.
  const char* frameCall;
  // What libxcb may allocate per frame outside the driver: two blocks per event waited for.
  double xcbPerFrame;
  // Whether the OpenGL driver is ours to hold to zero (no: llvmpipe allocates on its own).
  bool driverHeldToZero;
};

// Xlib's event queue pool: one entry for each event that ever waited at the same time as others.
constexpr long kXlibQueueBound = 8;
// Events that are not the frames' own may come in while counting (the server telling SDL's
// connection of a property or focus change as the test finds the window); each costs libxcb the
// same two blocks. A handful, not one per frame.
constexpr long kStrayEventBlocks = 2 * 8;

class FrameLoop : public ::testing::TestWithParam<Device> {};

TEST_P(FrameLoop, AllocatesNothingOverFiveThousandFrames) {
  const Device& device = GetParam();
  e2e::ScratchDirectory scratch;
  e2e::Xvfb server({}, scratch.Path("xvfb.log"));
  ASSERT_TRUE(server.ok()) << server.error();
  e2e::XConnection x(server.display().c_str());
  ASSERT_TRUE(x.ok()) << "cannot connect to " << server.display();

  const std::string reportPath = scratch.Path("report");
  auto environment = device.environment;
  environment["DISPLAY"] = server.display();
  environment["LD_PRELOAD"] = ALLOC_COUNTER_LIBRARY;
  environment["ALLOC_COUNTER_REPORT"] = reportPath;
  environment["ALLOC_COUNTER_WARMUP"] = "200";
  environment["ALLOC_COUNTER_FRAMES"] = std::to_string(kFrames);
  e2e::ChildProcess program({ALLOC_NATIVE_PROGRAM}, e2e::Environment(environment),
                            scratch.Path("program.log"));
  ASSERT_TRUE(program.started()) << program.error();

  // The report appears (whole: it is renamed into place) once the counted frames are over.
  const auto deadline = After(kReportBound);
  while (!std::ifstream(reportPath) && program.Running() && e2e::Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string text = e2e::ReadFile(reportPath);
  ASSERT_FALSE(text.empty()) << "no report after " << kReportBound.count() << " s; program "
                             << (program.Running() ? "still running" : "ended") << "; its output:\n"
                             << program.Output();

  // Closed as a user closes it, so that the run ends the way it always does.
  const auto window = e2e::WaitForViewable(x.get(), kTitle, After(Seconds(10)));
  ASSERT_TRUE(window.has_value()) << "the window is gone; output:\n" << program.Output();
  ASSERT_TRUE(e2e::SendCloseRequest(x.get(), *window));
  const auto status = program.WaitUntil(After(kExitBound));
  ASSERT_TRUE(status.has_value()) << "still running " << kExitBound.count()
                                  << " s after the close request";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << "\n"
                                                   << program.Output();

  const Report report = ParseReport(text);
  // The counter really stood in front of the allocator and of this device's present.
  ASSERT_EQ(report.Text("frame_call"), device.frameCall) << text;
  EXPECT_GT(report.Number("allocations_before"), 0) << text;
  EXPECT_GT(report.Number("new_before"), 0) << text;
  EXPECT_EQ(report.Number("frames"), kFrames) << text;

  std::printf(
      "%s device, %ld frames: %ld allocations (%ld bytes): %ld in the present call, %ld "
      "elsewhere in the OpenGL driver, %ld by libxcb, %ld by Xlib's event queue, %ld "
      "others\n",
      device.name, kFrames, report.Number("allocations"), report.Number("bytes"),
      report.Number("in_frame_call_allocations"), report.Number("gl_driver_allocations"),
      report.Number("xcb_allocations"), report.Number("xlib_queue_allocations"),
      report.Number("other_allocations"));
  EXPECT_EQ(report.Number("other_allocations"), 0)
      << "the program, winport or SDL allocated over " << kFrames << " frames on the "
      << device.name << " device; the first allocations were made here:\n"
      << report.stacks;
  EXPECT_LE(report.Number("xcb_allocations"),
            static_cast<long>(device.xcbPerFrame * kFrames) + kStrayEventBlocks)
      << report.stacks;
  EXPECT_LE(report.Number("xlib_queue_allocations"), kXlibQueueBound) << report.stacks;
  if (device.driverHeldToZero) {
    EXPECT_EQ(report.Number("in_frame_call_allocations"), 0) << report.stacks;
    EXPECT_EQ(report.Number("gl_driver_allocations"), 0) << report.stacks;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, FrameLoop,
    ::testing::Values(
        // No GPU here, so the hardware driver type fails and the program takes the reference one.
        Device{"reference",
               {{"WINPORT_ALLOW_SOFTWARE_RENDERER", std::nullopt}},
               "XShmPutImage",
               1.0,
               true},
        Device{"OpenGL",
               {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "1"}, {"vblank_mode", "0"}},
               "glXSwapBuffers",
               0.0,
               false}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.name; *c != '\0' && *c != ' '; ++c) name += *c;
      return name;
    });

}  // namespace
