#include "x11_colormap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <vector>

namespace winport::window_system {

namespace {

// One channel's ramp: entry k of the channel (k << shift) shows k / (entries - 1) of full
// intensity. Each channel is stored on its own, with only its flag set, because the channels
// may have different numbers of entries (5, 6 and 5 bits at depth 16). SDL 2.26 stores the three
// together with one count for all, which leaves the 5-bit channels of pixel 0 at 1/32 of full
// intensity: black shows as a dark magenta.
void StoreRamp(Display* display, Colormap colormap, unsigned long mask, char flag) {
  if (mask == 0) return;
  const int shift = std::countr_zero(mask);
  const unsigned long entries = (mask >> shift) + 1;
  std::vector<XColor> cells(entries);
  for (unsigned long k = 0; k < entries; ++k) {
    const auto value = static_cast<unsigned short>(entries > 1 ? k * 0xFFFF / (entries - 1) : 0);
    cells[k].pixel = k << shift;
    cells[k].red = cells[k].green = cells[k].blue = value;
    cells[k].flags = flag;
  }
  XStoreColors(display, colormap, cells.data(), static_cast<int>(entries));
}

}  // namespace

void SetX11IdentityColormap(Display* display, ::Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  const Visual* visual = attributes.visual;
  // Only a DirectColor visual's colormap is writable per channel; SDL made it with AllocAll.
  if (visual->c_class != DirectColor) return;
  StoreRamp(display, attributes.colormap, visual->red_mask, DoRed);
  StoreRamp(display, attributes.colormap, visual->green_mask, DoGreen);
  StoreRamp(display, attributes.colormap, visual->blue_mask, DoBlue);
}

}  // namespace winport::window_system
