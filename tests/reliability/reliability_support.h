// What the reliability tests measure and do to a running program from outside, on top of the
// end-to-end harness (tests/e2e): its frame-rate lines as they arrive, its memory, descriptors and
// X server resources, a flood of synthetic input, a window manager, and the moment its window maps.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "x11_window.h"

namespace reliability {

using e2e::Clock;
using e2e::Seconds;

// The "fps: N" lines winport prints once a second (WINPORT_FPS=1), each with the moment this
// process first saw it. Poll() reads what the program has written since the last call.
class FpsLog {
 public:
  struct Line {
    Clock::time_point seen;
    double value = 0;  // frames per second, as printed ("fps: 612.3")
  };

  explicit FpsLog(const e2e::ChildProcess& program) : program_(program) {}

  void Poll();
  const std::vector<Line>& lines() const { return lines_; }
  // Lines first seen after `since`: all of them, or those with N > 0.
  std::size_t CountSince(Clock::time_point since, bool positiveOnly = true) const;
  // The values seen after `since`, for printing: "612 598 630".
  std::string ValuesSince(Clock::time_point since) const;

 private:
  const e2e::ChildProcess& program_;
  std::size_t consumed_ = 0;  // bytes of the output already parsed
  std::vector<Line> lines_;
};

// The process's own figures from /proc: resident memory and open descriptors.
struct ProcessFigures {
  long residentKb = -1;      // VmRSS
  long peakResidentKb = -1;  // VmHWM: the most it has held at once
  long descriptors = -1;     // entries of /proc/<pid>/fd
  long threads = -1;
  double cpuSeconds = -1;  // user and system time so far (/proc/<pid>/stat)
};
std::optional<ProcessFigures> ReadProcessFigures(pid_t pid);

// What the X server holds for every connection the process has open (X-Resource extension: its
// clients are matched to the process by their pid, so a second connection of the program counts).
struct XResources {
  int clients = 0;
  long total = 0;
  unsigned long pixmapBytes = 0;
  std::map<std::string, long> byType;  // "WINDOW" -> 2, ...
  std::string Describe() const;        // "12 (WINDOW 2, PIXMAP 1, ...), 3 MB of pixmaps"
};
// Nothing when the server lacks X-Resource 1.2 or no connection of `pid` is found.
std::optional<XResources> QueryXResources(Display* display, pid_t pid);

// Input a user could give, through XTest: the server treats it as real device input, so it goes
// to the focused window and the window under the pointer as typing and clicking would.
struct FloodFigures {
  long keyEvents = 0;
  long motionEvents = 0;
  long buttonEvents = 0;
  double seconds = 0;  // until the server had taken all of it (XSync)
  long total() const { return keyEvents + motionEvents + buttonEvents; }
};
// Focuses `window`, then sends `events` key, motion and button events over its client area, every
// key and button pressed is released again. Nothing when XTest is missing or the window is gone.
std::optional<FloodFigures> FloodWithInput(Display* display, Window window, long events);

// Whether the window has asked the server for key, button and motion events at all: without that
// the flood would never reach the program and the test would prove nothing.
bool SelectsInput(Display* display, Window window);

// A small real window manager (fvwm with tests/reliability/fvwm.config): frames, focus, iconify
// and restore, as a desktop provides them. Start() returns once it has taken the screen.
class WindowManager {
 public:
  WindowManager(const std::string& displayName, const e2e::ScratchDirectory& scratch);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  std::optional<e2e::ChildProcess> process_;
  std::string error_;
};

// WM_STATE as the window manager set it: 1 normal, 3 iconic; nothing when it is not set.
std::optional<long> WmState(Display* display, Window window);

// Watches the root window for its children being mapped. Made before the program starts, so that
// the map of its window cannot be missed.
class MapWatcher {
 public:
  explicit MapWatcher(const std::string& displayName);
  bool ok() const { return connection_.ok(); }

  // The first window titled `title` reported mapped, or nothing by the deadline.
  std::optional<Window> WaitForMap(const std::string& title, Clock::time_point deadline);

 private:
  e2e::XConnection connection_;
};

}  // namespace reliability
