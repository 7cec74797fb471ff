#include "pixels.h"

#include <algorithm>
#include <cstring>

#include "formats.h"

namespace winport::d3d10 {

void Stretcher::Copy(const PixelRect& source, const PixelRect& destination) {
  if (source.width == destination.width && source.height == destination.height) {
    for (unsigned row = 0; row < source.height; ++row) {
      std::memcpy(destination.pixels + row * destination.pitch, source.pixels + row * source.pitch,
                  source.width * sizeof(std::uint32_t));
    }
    return;
  }
  if (sourceWidth_ != source.width || destinationWidth_ != destination.width) {
    // Each destination pixel takes the source pixel under its centre.
    columns_.resize(destination.width);
    for (unsigned x = 0; x < destination.width; ++x) {
      columns_[x] =
          static_cast<unsigned>((2ull * x + 1) * source.width / (2ull * destination.width));
    }
    sourceWidth_ = source.width;
    destinationWidth_ = destination.width;
  }
  unsigned previousSourceRow = ~0u;
  for (unsigned y = 0; y < destination.height; ++y) {
    const auto sourceRow =
        static_cast<unsigned>((2ull * y + 1) * source.height / (2ull * destination.height));
    std::uint32_t* out = destination.pixels + y * destination.pitch;
    if (sourceRow == previousSourceRow) {
      // Enlarged: the same source row again, already scaled in the row above.
      std::memcpy(out, out - destination.pitch, destination.width * sizeof(std::uint32_t));
      continue;
    }
    const std::uint32_t* in = source.pixels + sourceRow * source.pitch;
    for (unsigned x = 0; x < destination.width; ++x) out[x] = in[columns_[x]];
    previousSourceRow = sourceRow;
  }
}

void PixelsToTexels(const PixelRect& source, const PixelLayout& layout, DXGI_FORMAT format,
                    std::byte* texels) {
  const bool blueFirst = IsBlueFirst(format);
  for (unsigned row = 0; row < source.height; ++row) {
    const std::uint32_t* in = source.pixels + row * source.pitch;
    for (unsigned x = 0; x < source.width; ++x) {
      const std::uint32_t pixel = in[x];
      const auto red = static_cast<std::byte>(pixel >> layout.red);
      const auto green = static_cast<std::byte>(pixel >> layout.green);
      const auto blue = static_cast<std::byte>(pixel >> layout.blue);
      const auto alpha = static_cast<std::byte>(pixel >> layout.alpha);
      texels[0] = blueFirst ? blue : red;
      texels[1] = green;
      texels[2] = blueFirst ? red : blue;
      texels[3] = alpha;
      texels += 4;
    }
  }
}

}  // namespace winport::d3d10
