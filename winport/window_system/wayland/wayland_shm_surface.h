// Frames shown through a Wayland compositor's wl_shm: CPU-drawn pixels in memory the compositor
// maps, attached to the window's own surface, with no copy through the connection.
#pragma once

#include <memory>
#include <string>

#include "window_system/pixel_surface.h"

struct wl_display;
struct wl_surface;

namespace winport::window_system {

// A surface for the Wayland surface `surface` on SDL's connection `display`, when the compositor
// offers wl_shm; otherwise nullptr, with the reason in `whyNot`.
std::unique_ptr<PixelSurface> CreateWaylandShmSurface(wl_display* display, wl_surface* surface,
                                                      std::string* whyNot);

}  // namespace winport::window_system
