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

#include <SDL.h>

#include <memory>
#include <string>

#include "sdl/gl_drawable.h"

struct _XDisplay;

namespace winport::window_system {

// The child of X11 window `parent` (SDL window `sdlId`, on SDL's connection `display`) for the GLX
// context `context`, current now, made current on the child; one child per window, shared by
// every context on it. `alive` is false once the window is gone (the child went with it). nullptr
// with the reason in `whyNot` when the child cannot be made.
std::unique_ptr<GlDrawable> MakeX11ChildDrawable(std::shared_ptr<const bool> alive, Uint32 sdlId,
                                                 _XDisplay* display, unsigned long parent,
                                                 SDL_GLContext context, int width, int height,
                                                 std::string* whyNot);

}  // namespace winport::window_system
