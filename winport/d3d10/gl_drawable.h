// Where the OpenGL device's frames go: the surface its context is current on and swaps.
//
// On X11 that is a child window of the program's window, covering its client area, whose size
// only the device sets: to the client size the Win32 side keeps, which Windows' rules bound (at
// most the largest tracking size, about the screen's). Any other X client can resize the
// program's own window, to 32767 square if it likes; Mesa's software GLX takes a drawable's size
// from the server at each swap and makes an image of it, gigabytes there, and at 32767 its put
// request overflows what XCB can send and aborts the process. The child never has such a size.
// Elsewhere (Wayland, or an EGL context on X11) no other client can resize the window, and the
// window's own surface is used through SDL.
#pragma once

#include <windows.h>

#include <SDL.h>

#include <memory>

namespace winport::d3d10 {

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

// For the window `window` (whose SDL window is `sdlWindow`) and the context SDL made on it,
// current now: the child window on X11 with a GLX context, else the SDL window itself. nullptr
// when the child cannot be made, with the reason in SDL_GetError().
std::unique_ptr<GlDrawable> MakeGlDrawable(HWND window, SDL_Window* sdlWindow,
                                           SDL_GLContext context, int width, int height);

}  // namespace winport::d3d10
