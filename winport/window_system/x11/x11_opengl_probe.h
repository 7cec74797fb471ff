// What an X server says about OpenGL on it, asked before anything loads an OpenGL library.
//
// The hardware driver type needs a GPU that renders for this process; the window system decides
// whether one can, not the OpenGL library: direct rendering on X11 goes through the server's DRI3
// or DRI2 extension (Mesa's drivers), or through a vendor's own GLX server (NVIDIA's). A server
// without those (Xvfb, Xvnc, a display reached over the network) can only give a software renderer
// or indirect GLX. Asking the server takes a few plain requests; loading the OpenGL driver to ask
// it instead costs tens of megabytes and a tenth of a second here, only to be refused.
#pragma once

#include "sdl/opengl_probe.h"

struct xcb_connection_t;

namespace winport::window_system {

// The answer for the display in DISPLAY (the one SDL's X11 driver opens), asked once per process;
// later calls return the same answer. Asked on `shared`, a connection of ours to that display that
// is kept open and on which nothing else is waiting, when there is one (a connection fewer at
// start-up), else on a short-lived connection of its own.
const OpenGLSupport& ProbeX11OpenGL(xcb_connection_t* shared, int screen);

}  // namespace winport::window_system
