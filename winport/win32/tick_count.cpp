// GetTickCount: milliseconds from a monotonic clock as a 32-bit count, which wraps after 49.7
// days as Windows' does.
//
// Setting: WINPORT_TICK_START_MS=<n> (0 to 4294967295) makes the count start at n when it is
// first read, so that the wrap can be exercised in a real run (4294962296 wraps five seconds in).
// Without it the count is the monotonic clock itself, which like Windows' starts at boot.
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "settings/settings.h"

namespace {

std::uint64_t MonotonicMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

// What to add to the monotonic clock: 0, or what makes the first reading n.
std::uint64_t ComputeOffset() {
  const char* setting = winport::ReadSetting("TICK_START_MS");
  if (setting == nullptr || *setting == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const unsigned long long start = std::strtoull(setting, &end, 10);
  if (errno != 0 || *end != '\0' || *setting == '-' || start > 0xffffffffull) {
    std::fprintf(stderr,
                 "winport: %s takes a number from 0 to 4294967295, not %s; the tick "
                 "count runs from the system's clock\n",
                 winport::SettingVariable("TICK_START_MS"), winport::QuotedValue(setting).c_str());
    return 0;
  }
  return static_cast<std::uint64_t>(start) - MonotonicMilliseconds();
}

}  // namespace

DWORD WINAPI GetTickCount() {
  static const std::uint64_t offset = ComputeOffset();
  return static_cast<DWORD>(MonotonicMilliseconds() + offset);
}
