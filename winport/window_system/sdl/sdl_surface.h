// Frames shown through SDL's window surface: the way on any video driver (Wayland, X11 without
// MIT-SHM), slower than shared memory on X11.
#pragma once

#include <memory>
#include <string>

#include "window_system/pixel_surface.h"

struct SDL_Window;

namespace winport::window_system {

// A surface for the SDL window, or nullptr, with the reason in `whyNot`, when SDL gives it no
// window surface of 32-bit pixels with 8-bit channels.
std::unique_ptr<PixelSurface> CreateSdlSurface(SDL_Window* window, std::string* whyNot);

}  // namespace winport::window_system
