// Waits on a program's window as a user would see it, shared by the end-to-end, Wayland and
// reliability tests: that it appears, where it is, that the program has drawn all of it in the
// colour expected; and what the program reports and how it ends.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "harness.h"
#include "x11_window.h"

namespace e2e {

// The viewable window titled `title`, once there is one; None after `bound`, with a failure that
// says whether `program` still runs and what it wrote.
Window WaitForWindow(Display* display, const char* title, Seconds bound, ChildProcess& program);

// What a window shows where nothing has drawn yet: the private Xvfb's root shows through (see
// Xvfb); under Wine, a new window is black until Wine presents into it.
constexpr std::uint32_t kXvfbRoot = 0xffffff;

// Polls until every pixel of the window is `rgb` (at width x height where these are not 0). A
// window that shows one other colour to its edges, not `undrawn`, for a fifth of a second has been
// drawn that colour, and no frame of `rgb` will come: that fails at once, saying what the window
// shows and what was expected, with `expectedBecause` after it when given.
::testing::AssertionResult ShowsColour(Display* display, Window window, std::uint32_t rgb,
                                       int width, int height, Seconds bound,
                                       std::uint32_t undrawn = kXvfbRoot,
                                       const std::string& expectedBecause = "");

// ShowsColour with the colour the program clears to (tests/support/program.h), and a failure that
// says where the program sets it.
::testing::AssertionResult ShowsProgramColour(Display* display, Window window, int width,
                                              int height, Seconds bound,
                                              std::uint32_t undrawn = kXvfbRoot);
// The words after a wrong colour of the program's frames: where it is set, where it is expected.
std::string ProgramColourSource();

// Polls until the window shows one colour to its edges other than `undrawn` (at width x height
// where these are not 0): a program has presented a frame into all of it, whatever its colour.
::testing::AssertionResult ShowsAFrame(Display* display, Window window, int width, int height,
                                       Seconds bound, std::uint32_t undrawn = kXvfbRoot);

// The window's place and size as the X server has them, once they are as given, or the last seen
// when `bound` passes first.
std::optional<WindowInfo> WaitForPlacement(Display* display, Window window, int x, int y, int width,
                                           int height, Seconds bound);

// DXGI's Alt+Enter, pressed on the window three times: it covers the screen from 0,0, `rgb` to its
// edges; it comes back to the place and size of `windowed` (`rgb` there too when `checkWhenBack`);
// it covers the screen again. Fails the test (fatally on a wrong placement).
void SwitchesFullScreenAndBack(Display* display, Window window, const WindowInfo& windowed,
                               std::uint32_t rgb, bool checkWhenBack, Seconds placementBound,
                               Seconds pictureBound, std::uint32_t undrawn = kXvfbRoot,
                               const std::string& expectedBecause = "");

// Whether winport's frame-rate report (WINPORT_FPS=1) has a line "fps: N" with N > 0.
bool ReportsFrames(const std::string& output);
// Whether Wine's frame-rate trace (WINEDEBUG=+fps) has reported presenting at a rate above zero:
// lines such as "00fc:trace:fps:wined3d_cs_exec_present 0018B7E8 @ approx 687.54fps".
bool WineReportsFrames(const std::string& output);
// The device that winport reports on its "device: " line, or "" when there is none.
std::string ReportedDevice(const std::string& output);

// The bounded wait for the program's end, with its output in the failure when it does not come
// (then the status says killed, which the caller's check of it reports too).
ExitStatus WaitForExit(ChildProcess& program, Seconds bound);

}  // namespace e2e
