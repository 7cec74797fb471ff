// Waits on the program's window as a user would see it, shared by the end-to-end, Wayland and
// reliability tests: that it appears, where it is, that the program has drawn all of it black; and
// what the program reports and how it ends.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e_support.h"
#include "x11_window.h"

namespace e2e {

// The viewable window titled `title`, once there is one; None after `bound`, with a failure that
// says whether `program` still runs and what it wrote.
Window WaitForWindow(Display* display, const char* title, Seconds bound, ChildProcess& program);

// Polls until every pixel of the window is black, at width x height where these are not 0. Until
// a program presents, its window shows the root through (see Xvfb), so black to the edges means
// it has drawn all of the client area.
::testing::AssertionResult BecomesBlack(Display* display, Window window, int width, int height,
                                        Seconds bound);

// The window's place and size as the X server has them, once they are as given, or the last seen
// when `bound` passes first.
std::optional<WindowInfo> WaitForPlacement(Display* display, Window window, int x, int y, int width,
                                           int height, Seconds bound);

// DXGI's Alt+Enter, pressed on the window three times: it covers the screen from 0,0, black to its
// edges; it comes back to the place and size of `windowed` (black there too when
// `blackWhenBack`); it covers the screen again. Fails the test (fatally on a wrong placement).
void SwitchesFullScreenAndBack(Display* display, Window window, const WindowInfo& windowed,
                               bool blackWhenBack, Seconds placementBound, Seconds pictureBound);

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
