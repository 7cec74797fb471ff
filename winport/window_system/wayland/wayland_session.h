// The Wayland side of the window system: whether a compositor answers, and what happens when it
// goes away. Kept apart from sdl_video.cpp so that libwayland's names stay in one file.
#pragma once

#include <string>

struct wl_display;
struct xdg_toplevel;

namespace winport::window_system {

// Whether a Wayland compositor accepts a connection where libwayland looks for one
// ($WAYLAND_SOCKET, else $WAYLAND_DISPLAY, by default wayland-0, in $XDG_RUNTIME_DIR); when not,
// what was tried and why it failed, in words, in `whyNot`.
bool WaylandDisplayAnswers(std::string* whyNot);

// Gives a shown Wayland window its app id, the Wayland counterpart of X11's WM_CLASS. SDL makes a
// window's toplevel (and gives it SDL's own app id) each time it shows the window, so this follows
// every SDL_ShowWindow, before the window's first frame maps it. Nothing for other windows.
void SetWaylandAppId(wl_display* display, xdg_toplevel* toplevel, const char* appId);

// Given SDL's connection: ends the process with a message and exit code 1 within moments of the
// compositor closing it, whatever the program's thread is doing then. Once; later calls do nothing.
void WatchWaylandConnection(wl_display* display);

// Ends the process as the watch does when the watched connection has gone, and returns otherwise.
// SDL answers a broken connection with SDL_QUIT, which would otherwise pass for a signal and end
// the program as a close does, when the watch has not yet had its turn.
void EndIfWaylandConnectionLost();

}  // namespace winport::window_system
