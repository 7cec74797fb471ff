#include "window_checks.h"

#include "program.h"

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

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
// How long one wrong colour must stay to be the program's drawing, not a moment between frames (a
// resize, a switch to full screen).
constexpr auto kSettled = std::chrono::milliseconds(200);

std::string Hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(rgb));
  return text;
}

bool SizeIs(const Picture& picture, int width, int height) {
  return (width == 0 || picture.check.width == width) &&
         (height == 0 || picture.check.height == height);
}

// Polls the window until `done` says its picture is the one wanted (true) or can never be (false,
// with the reason in `failure`), or the bound passes.
template <class Done>
::testing::AssertionResult PollPicture(Display* display, Window window, int width, int height,
                                       Seconds bound, Done done) {
  const auto deadline = After(bound);
  std::optional<Picture> picture;
  for (;;) {
    picture = ReadPicture(display, window);
    if (picture) {
      if (auto verdict = done(*picture)) return *verdict;
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  auto failure = ::testing::AssertionFailure();
  failure << "after " << bound.count() << " s, ";
  if (!picture) return failure << "the window could not be read (gone or not viewable)";
  failure << "the window shows " << DescribePicture(*picture);
  if (!SizeIs(*picture, width, height)) failure << ", not " << width << "x" << height;
  return failure;
}

}  // namespace

::testing::AssertionResult ShowsColour(Display* display, Window window, std::uint32_t rgb,
                                       int width, int height, Seconds bound, std::uint32_t undrawn,
                                       const std::string& expectedBecause) {
  bool otherSeen = false;  // one other colour over all of it, since otherSince
  std::uint32_t other = 0;
  Clock::time_point otherSince;
  bool settledWrong = false;
  auto result = PollPicture(
      display, window, width, height, bound,
      [&](const Picture& picture) -> std::optional<::testing::AssertionResult> {
        if (picture.oneColour() && picture.colour == rgb) {
          if (SizeIs(picture, width, height)) return ::testing::AssertionSuccess();
          return std::nullopt;
        }
        if (!picture.oneColour() || picture.colour == undrawn) {
          otherSeen = false;
          return std::nullopt;
        }
        if (!otherSeen || other != picture.colour) {
          otherSeen = true;
          other = picture.colour;
          otherSince = Clock::now();
        }
        if (Clock::now() - otherSince < kSettled) return std::nullopt;
        settledWrong = true;
        auto failure = ::testing::AssertionFailure();
        failure << "the window shows " << DescribePicture(picture) << ", expected " << Hex(rgb);
        if (!expectedBecause.empty()) failure << " " << expectedBecause;
        return failure;
      });
  if (!result && !settledWrong) {
    result << ", expected " << Hex(rgb);
    if (!expectedBecause.empty()) result << " " << expectedBecause;
  }
  return result;
}

std::string ProgramColourSource() {
  return std::string("(the program clears to it in ") + program::kClearColourSetIn +
         "; its tests read it from " + program::kClearColourExpectedIn + ")";
}

::testing::AssertionResult ShowsProgramColour(Display* display, Window window, int width,
                                              int height, Seconds bound, std::uint32_t undrawn) {
  return ShowsColour(display, window, program::kClearColour, width, height, bound, undrawn,
                     ProgramColourSource());
}

::testing::AssertionResult ShowsAFrame(Display* display, Window window, int width, int height,
                                       Seconds bound, std::uint32_t undrawn) {
  auto result = PollPicture(
      display, window, width, height, bound,
      [&](const Picture& picture) -> std::optional<::testing::AssertionResult> {
        if (picture.oneColour() && picture.colour != undrawn && SizeIs(picture, width, height))
          return ::testing::AssertionSuccess();
        return std::nullopt;
      });
  if (!result) result << "; expected a frame of one colour, not " << Hex(undrawn);
  return result;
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
                               std::uint32_t rgb, bool checkWhenBack, Seconds placementBound,
                               Seconds pictureBound, std::uint32_t undrawn,
                               const std::string& expectedBecause) {
  const ScreenSize screen = ScreenOf(display);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first full screen" : "full screen again");
    ASSERT_TRUE(PressChord(display, window, {XK_Alt_L, XK_Return}));
    auto placed =
        WaitForPlacement(display, window, 0, 0, screen.width, screen.height, placementBound);
    ASSERT_TRUE(placed && placed->x == 0 && placed->y == 0 && placed->width == screen.width &&
                placed->height == screen.height)
        << "the window did not cover the " << screen.width << "x" << screen.height << " screen";
    EXPECT_TRUE(ShowsColour(display, window, rgb, screen.width, screen.height, pictureBound,
                            undrawn, expectedBecause));
    if (round == 1) break;

    ASSERT_TRUE(PressChord(display, window, {XK_Alt_L, XK_Return}));
    placed = WaitForPlacement(display, window, windowed.x, windowed.y, windowed.width,
                              windowed.height, placementBound);
    ASSERT_TRUE(placed && placed->x == windowed.x && placed->y == windowed.y &&
                placed->width == windowed.width && placed->height == windowed.height)
        << "the window did not come back to " << windowed.width << "x" << windowed.height << " at "
        << windowed.x << "," << windowed.y;
    if (checkWhenBack) {
      EXPECT_TRUE(ShowsColour(display, window, rgb, windowed.width, windowed.height, pictureBound,
                              undrawn, expectedBecause));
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
