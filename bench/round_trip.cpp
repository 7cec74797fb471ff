// Another client of the same X server: a round trip (GetInputFocus) every millisecond, timed, for
// as many seconds as asked; then "round trip: p50 P ms p99 Q ms max M ms, N trips" on standard
// output. Run beside a presenter, it tells how long the presenter's frames keep the server from
// answering anyone else; alone, what the server's answer costs at rest.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "frame_meter.h"

int main(int argc, char** argv) {
  const double seconds = bench::RunSeconds(argc, argv);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bench-round-trip: no X server\n");
    return 1;
  }
  using Clock = std::chrono::steady_clock;
  std::vector<double> trips;
  trips.reserve(static_cast<std::size_t>(seconds * 1000) + 16);
  timespec next = {};
  clock_gettime(CLOCK_MONOTONIC, &next);
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    Window focus = 0;
    int revert = 0;
    const auto start = Clock::now();
    XGetInputFocus(display, &focus, &revert);
    trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    next.tv_nsec += 1'000'000;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  XCloseDisplay(display);
  if (trips.empty()) return 1;
  std::sort(trips.begin(), trips.end());
  const auto at = [&](double share) {
    return trips[std::min(trips.size() - 1, static_cast<std::size_t>(share * trips.size()))];
  };
  std::printf("round trip: p50 %.3f ms p99 %.3f ms max %.3f ms, %zu trips\n", at(0.5), at(0.99),
              trips.back(), trips.size());
  return 0;
}
