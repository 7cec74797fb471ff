// Pixel layouts and the fill, shared by the CPU device and the window systems' surfaces.
#include "pixel_surface.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
  while (count > 0 && (reinterpret_cast<std::uintptr_t>(pixels) & 15) != 0) {
    *pixels++ = value;
    --count;
  }
  const __m128i four = _mm_set1_epi32(static_cast<int>(value));
  for (; count >= 16; count -= 16, pixels += 16) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(pixels), four);
    _mm_stream_si128(reinterpret_cast<__m128i*>(pixels + 4), four);
    _mm_stream_si128(reinterpret_cast<__m128i*>(pixels + 8), four);
    _mm_stream_si128(reinterpret_cast<__m128i*>(pixels + 12), four);
  }
  for (; count >= 4; count -= 4, pixels += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(pixels), four);
#endif
  std::fill_n(pixels, count, value);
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
#if defined(__SSE2__)
  // Streaming stores are weakly ordered: make them visible before anyone is told to read.
  _mm_sfence();
#endif
}

}  // namespace winport::window_system
