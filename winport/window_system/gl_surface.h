// Where the OpenGL device draws: a context on a window and the drawable it is current on. On X11
// with GLX the drawable is a child of the window whose size only the device sets
// (x11/x11_gl_child.h); elsewhere it is the window itself. The device reaches GL through
// GetProcAddress alone and never names the window system's GL interface (GLX, EGL).
#pragma once

#include <cstddef>
#include <cstring>

namespace winport::window_system {

class GlSurface {
 public:
  virtual ~GlSurface() = default;

  // An entry point of the OpenGL library the context was made with, or nullptr.
  virtual void* GetProcAddress(const char* name) = 0;

  // Makes the context current on the drawable, which costs nothing when it is so already (another
  // surface's context may be current: one per swap chain, all on one thread). False when the
  // window is gone.
  virtual bool MakeCurrent() = 0;

  // Gives the drawable the client area's size; GL sees it at its next look at the drawable.
  virtual void Follow(int width, int height) = 0;

  virtual void Swap() = 0;

  // Best effort: not every driver can wait for the vertical blank.
  virtual void SetSwapInterval(int interval) = 0;

  // Why the context is not hardware, as far as the window system's GL interface can tell (an
  // indirect GLX context, a renderer Mesa reports as unaccelerated, an EGL device that is
  // software); nullptr when it does not say so. The renderer's name is for the caller to judge.
  virtual const char* SoftwareReason() = 0;
};

// Whether a space-separated extension list of GL, GLX or EGL (nullptr: none) holds `name` as a
// whole word.
inline bool HasExtension(const char* list, const char* name) {
  const std::size_t length = std::strlen(name);
  for (const char* at = list; at != nullptr && (at = std::strstr(at, name)) != nullptr;
       at += length) {
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  }
  return false;
}

}  // namespace winport::window_system
