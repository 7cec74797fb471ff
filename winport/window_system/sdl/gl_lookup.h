// What the GLX and EGL code both need to ask the driver: its entry points, taken through SDL
// from the library SDL made the context with (see opengl_functions.h for why never through their
// symbols), and its extension lists.
#pragma once

#include <SDL.h>

#include <cstring>

namespace winport::window_system {

template <typename Function>
Function LookUp(const char* name) {
  return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

// Whether a space-separated extension list (nullptr: none) holds `name` as a whole word.
inline bool HasExtension(const char* list, const char* name) {
  const std::size_t length = std::strlen(name);
  for (const char* at = list; at != nullptr && (at = std::strstr(at, name)) != nullptr;
       at += length) {
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  }
  return false;
}

}  // namespace winport::window_system
