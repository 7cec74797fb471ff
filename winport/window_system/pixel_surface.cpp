// Pixel layouts and the fill, shared by the CPU device and the window systems' surfaces.
#include "pixel_surface.h"

#include <algorithm>

namespace winport::window_system {

namespace {

bool ByteShift(std::uint32_t mask, unsigned* shift) {
  for (unsigned candidate = 0; candidate < 32; candidate += 8) {
    if (mask == 0xffu << candidate) {
      *shift = candidate;
      return true;
    }
  }
  return false;
}

void FillRun(std::uint32_t* pixels, std::size_t count, std::uint32_t value) {
#if defined(__x86_64__) || defined(__i386__)
  // The string store: the processor writes whole cache lines without first reading them from the
  // cache of the core that last read them (the X server's copy, on another core). Measured here
  // on a 640x480 frame the server had just copied: 40-50 us, against 180 us for a loop of SSE2
  // stores, which fetch every line before writing it; and unlike streaming stores it leaves the
  // frame in the cache for the server's next copy.
  asm volatile("rep stosl" : "+D"(pixels), "+c"(count) : "a"(value) : "memory");
#else
  std::fill_n(pixels, count, value);
#endif
}

}  // namespace

bool LayoutFromMasks(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                     bool swapBytes, PixelLayout* layout) {
  PixelLayout found = {};
  if (!ByteShift(redMask, &found.red) || !ByteShift(greenMask, &found.green) ||
      !ByteShift(blueMask, &found.blue)) {
    return false;
  }
  if (found.red == found.green || found.red == found.blue || found.green == found.blue)
    return false;
  found.alpha = 48 - found.red - found.green - found.blue;  // the byte left: 0+8+16+24 = 48
  if (swapBytes) {
    found.red = 24 - found.red;
    found.green = 24 - found.green;
    found.blue = 24 - found.blue;
    found.alpha = 24 - found.alpha;
  }
  *layout = found;
  return true;
}

void FillPixels(const PixelRect& rect, std::uint32_t value) {
  if (rect.pitch == rect.width) {
    FillRun(rect.pixels, static_cast<std::size_t>(rect.width) * rect.height, value);
  } else {
    for (unsigned row = 0; row < rect.height; ++row)
      FillRun(rect.pixels + row * rect.pitch, rect.width, value);
  }
}

}  // namespace winport::window_system
