// Pixel work of the CPU device on the pixels of window_system/pixel_surface.h.
#pragma once

#include <dxgi.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "window_system/pixel_surface.h"

namespace winport::d3d10 {

using window_system::FillPixels;
using window_system::LayoutFromMasks;
using window_system::PackPixel;
using window_system::PixelContent;
using window_system::PixelLayout;
using window_system::PixelRect;

// Copies `source` to `destination`, scaled by nearest neighbour when their sizes differ. Keeps a
// table of source columns, made again only when the sizes change.
class Stretcher {
 public:
  void Copy(const PixelRect& source, const PixelRect& destination);

 private:
  std::vector<unsigned> columns_;
  unsigned sourceWidth_ = 0;
  unsigned destinationWidth_ = 0;
};

// Writes the pixels as texels of `format` (R8G8B8A8_* or B8G8R8A8_UNORM), rows packed tightly.
void PixelsToTexels(const PixelRect& source, const PixelLayout& layout, DXGI_FORMAT format,
                    std::byte* texels);

}  // namespace winport::d3d10
