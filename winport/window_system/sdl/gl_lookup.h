// The GLX and EGL code's way to the driver: its entry points, taken through SDL from the library
// SDL made the context with (see d3d10/opengl_functions.h for why never through their symbols).
#pragma once

#include <SDL.h>

#include "window_system/gl_surface.h"

namespace winport::window_system {

template <typename Function>
Function LookUp(const char* name) {
  return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

}  // namespace winport::window_system
