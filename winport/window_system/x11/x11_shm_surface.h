// Frames shown through the X server's MIT-SHM extension: the fast way to put CPU-drawn pixels on an
// X11 screen, with no copy through the X connection and no round trip per frame.
#pragma once

#include <memory>
#include <string>

#include "window_system/pixel_surface.h"

struct _XDisplay;

namespace winport::window_system {

// A surface for the X11 window `window` on SDL's connection `display`, when the server has
// MIT-SHM and the window's visual has 32-bit pixels with 8-bit channels; otherwise nullptr, with
// the reason in `whyNot`. It talks to the server on a connection of its own.
std::unique_ptr<PixelSurface> CreateX11ShmSurface(_XDisplay* display, unsigned long window,
                                                  std::string* whyNot);

}  // namespace winport::window_system
