#include "frame_rate.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "settings/settings.h"

namespace winport::d3d10 {

namespace {

// Lines that standard error could not take when they were written.
std::uint64_t droppedLines = 0;

// Writes a line to standard error only when that cannot wait: a reader that does not read (a full
// pipe), a stopped terminal, must never hold up the frames. A line that cannot go now is dropped
// and counted. Standard error's descriptor is not switched to non-blocking, since its open file is
// often shared with the parent (the shell's terminal); poll tells whether a short line fits.
void WriteLineWithoutWaiting(const char* line) {
  pollfd error = {STDERR_FILENO, POLLOUT, 0};
  if (poll(&error, 1, 0) != 1 || (error.revents & POLLOUT) == 0) {
    ++droppedLines;
    return;
  }
  // Shorter than PIPE_BUF: a pipe with room takes it whole, at once.
  const std::size_t length = std::strlen(line);
  if (write(STDERR_FILENO, line, length) != static_cast<ssize_t>(length)) ++droppedLines;
}

}  // namespace

FrameRate::FrameRate() {
  enabled_ = ReadSwitch("FPS");
  since_ = std::chrono::steady_clock::now();
}

void FrameRate::ReportDevice(const char* description) const {
  if (!enabled_) return;
  char line[256];
  std::snprintf(line, sizeof line, "device: %s\n", description);
  WriteLineWithoutWaiting(line);
}

void FrameRate::CountFrame() {
  if (!enabled_) return;
  ++frames_;
  const auto now = std::chrono::steady_clock::now();
  static bool firstReported = false;
  if (!firstReported) {
    timespec monotonic = {};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    char line[64];
    std::snprintf(line, sizeof line, "first present: %lld.%09ld\n",
                  static_cast<long long>(monotonic.tv_sec), monotonic.tv_nsec);
    WriteLineWithoutWaiting(line);
    firstReported = true;
  }
  const std::chrono::duration<double> elapsed = now - since_;
  if (elapsed.count() < 1.0) return;
  // Formatted on the stack: reporting allocates nothing.
  char line[96];
  const double rate = static_cast<double>(frames_) / elapsed.count();
  if (droppedLines == 0) {
    std::snprintf(line, sizeof line, "fps: %.1f\n", rate);
  } else {
    std::snprintf(line, sizeof line, "fps: %.1f (%llu earlier lines dropped)\n", rate,
                  static_cast<unsigned long long>(droppedLines));
  }
  WriteLineWithoutWaiting(line);
  frames_ = 0;
  since_ = now;
}

}  // namespace winport::d3d10
