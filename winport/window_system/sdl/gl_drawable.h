// What an OpenGL context of SDL's is current on and swaps: the SDL window itself, or on X11 with
// GLX the window's child (x11/x11_gl_child.h).
#pragma once

#include <SDL.h>

namespace winport::window_system {

class GlDrawable {
 public:
  virtual ~GlDrawable() = default;
  // Makes the context current on the drawable, unless it is already.
  virtual bool MakeCurrent(SDL_GLContext context) = 0;
  // Gives the drawable the client area's size; GL sees it at its next look at the drawable.
  virtual void Follow(int width, int height) = 0;
  virtual void Swap() = 0;
  // Best effort: not every driver can wait for the vertical blank.
  virtual void SetSwapInterval(int interval) = 0;
};

}  // namespace winport::window_system
