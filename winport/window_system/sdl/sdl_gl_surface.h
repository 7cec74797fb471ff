// The OpenGL surface of an SDL window (gl_surface.h): a context SDL makes on the window, current on
// the window or, on X11 with GLX, on its child (x11/x11_gl_child.h).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "native_window.h"
#include "window_system/gl_surface.h"

namespace winport::window_system {

// `alive` turns false when the window is destroyed. nullptr with the reason in `whyNot`.
std::unique_ptr<GlSurface> CreateSdlGlSurface(SDL_Window* window, const NativeWindow& native,
                                              std::shared_ptr<const bool> alive, int width,
                                              int height, bool acceptSoftware, std::string* whyNot);

}  // namespace winport::window_system
