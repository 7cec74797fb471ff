#include "window_checks.h"

#include <X11/keysym.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace e2e {

Window WaitForWindow(Display* display, const char* title, Seconds bound, ChildProcess& program) {
  const auto window = WaitForViewable(display, title, After(bound));
  EXPECT_TRUE(window.has_value()) << "no viewable window titled \"" << title << "\" within "
                                  << bound.count() << " s; program "
                                  << (program.Running() ? "still running" : "ended")
                                  << "; its output:\n"
                                  << program.Output();
  return window.value_or(None);
}

::testing::AssertionResult BecomesBlack(Display* display, Window window, int width, int height,
                                        Seconds bound) {
  const auto deadline = After(bound);
  std::optional<ColourCheck> check;
  for (;;) {
    check = CheckColour(display, window, 0x000000);
    if (check && check->others == 0 && (width == 0 || check->width == width) &&
        (height == 0 || check->height == height)) {
      return ::testing::AssertionSuccess();
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto failure = ::testing::AssertionFailure();
  failure << "after " << bound.count() << " s, ";
  if (!check) return failure << "the window could not be read (gone or not viewable)";
  if ((width != 0 && check->width != width) || (height != 0 && check->height != height)) {
    failure << "the window is " << check->width << "x" << check->height << ", not " << width << "x"
            << height << "; ";
  }
  if (check->others != 0) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x", check->firstColour);
    failure << check->others << " of " << check->width << "x" << check->height
            << " pixels are not black, the first at " << check->firstX << "," << check->firstY
            << " is " << colour;
  }
  return failure;
}

std::optional<WindowInfo> WaitForPlacement(Display* display, Window window, int x, int y, int width,
                                           int height, Seconds bound) {
  const auto deadline = After(bound);
  std::optional<WindowInfo> info;
  for (;;) {
    info = Describe(display, window);
    if (info && info->x == x && info->y == y && info->width == width && info->height == height)
      return info;
    if (Clock::now() >= deadline) return info;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void SwitchesFullScreenAndBack(Display* display, Window window, const WindowInfo& windowed,
                               bool blackWhenBack, Seconds placementBound, Seconds pictureBound) {
  const ScreenSize screen = ScreenOf(display);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first full screen" : "full screen again");
    ASSERT_TRUE(PressChord(display, window, {XK_Alt_L, XK_Return}));
    auto placed =
        WaitForPlacement(display, window, 0, 0, screen.width, screen.height, placementBound);
    ASSERT_TRUE(placed && placed->x == 0 && placed->y == 0 && placed->width == screen.width &&
                placed->height == screen.height)
        << "the window did not cover the " << screen.width << "x" << screen.height << " screen";
    EXPECT_TRUE(BecomesBlack(display, window, screen.width, screen.height, pictureBound));
    if (round == 1) break;

    ASSERT_TRUE(PressChord(display, window, {XK_Alt_L, XK_Return}));
    placed = WaitForPlacement(display, window, windowed.x, windowed.y, windowed.width,
                              windowed.height, placementBound);
    ASSERT_TRUE(placed && placed->x == windowed.x && placed->y == windowed.y &&
                placed->width == windowed.width && placed->height == windowed.height)
        << "the window did not come back to " << windowed.width << "x" << windowed.height << " at "
        << windowed.x << "," << windowed.y;
    if (blackWhenBack) {
      EXPECT_TRUE(BecomesBlack(display, window, windowed.width, windowed.height, pictureBound));
    }
  }
}

bool ReportsFrames(const std::string& output) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("fps: ", 0) != 0) continue;
    char* end = nullptr;
    const double rate = std::strtod(line.c_str() + 5, &end);
    if (end != line.c_str() + 5 && *end == '\0' && rate > 0) return true;
  }
  return false;
}

bool WineReportsFrames(const std::string& output) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto at = line.find("@ approx ");
    if (line.find(":trace:fps:") == std::string::npos || at == std::string::npos) continue;
    if (std::strtod(line.c_str() + at + 9, nullptr) > 0) return true;
  }
  return false;
}

std::string ReportedDevice(const std::string& output) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("device: ", 0) == 0) return line.substr(8);
  }
  return "";
}

ExitStatus WaitForExit(ChildProcess& program, Seconds bound) {
  const auto status = program.WaitUntil(After(bound));
  EXPECT_TRUE(status.has_value()) << "still running " << bound.count() << " s later; its output:\n"
                                  << program.Output();
  return status.value_or(ExitStatus{false, -1, SIGKILL});
}

}  // namespace e2e
