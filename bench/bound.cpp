// The bound: the memory traffic of one frame and nothing else. Each frame fills a 640x480 back
// buffer of 4-byte texels with opaque black and copies it into one of two images, in turn, as a
// presenter hands a frame to the display through shared memory. One thread, no display: no way of
// presenting these pixels can be faster on this machine.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frame_meter.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
  stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = bench::RunSeconds(argc, argv);
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);

  constexpr std::size_t kTexels = 640 * 480;
  constexpr std::uint32_t kOpaqueBlack = 0xff000000u;
  std::vector<std::uint32_t> backBuffer(kTexels);
  std::vector<std::uint32_t> images[2] = {std::vector<std::uint32_t>(kTexels),
                                          std::vector<std::uint32_t>(kTexels)};

  bench::FrameMeter meter(seconds);
  unsigned frame = 0;
  bool running = true;
  while (running && stopRequested == 0) {
    std::fill_n(backBuffer.data(), kTexels, kOpaqueBlack);
    std::uint32_t* image = images[frame++ & 1].data();
    std::memcpy(image, backBuffer.data(), kTexels * sizeof(std::uint32_t));
    // The stores must happen: nothing reads the images, and the compiler may see that.
    asm volatile("" : : "r"(image) : "memory");
    running = meter.Frame();
  }
  return 0;
}
