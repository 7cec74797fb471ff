// An SDL window's X11 window destroyed by another client (XDestroyWindow, or xkill on a client
// that created it). Windows has no such event: no other process can destroy a window. Here the
// window system's window simply vanishes, so the Win32 window goes too, as DestroyWindow takes it,
// and the requests still on their way about it meet errors that mean nothing more than that.
// Kept apart because Xlib's headers define names (Window, Bool, None, ...) that clash with the
// rest of the Win32 side.
#pragma once

#include <SDL.h>

namespace winport::win32 {

// Installs the handler of X protocol errors for every connection of the process, once, before
// SDL connects. BadWindow and BadDrawable about a window named by WatchX11Window are passed
// over; every other error goes to the handler that was there before (Xlib's: print it and end).
void HandleX11WindowErrors();

// Makes the window's destruction known: it is reported by X11WindowDestroyed, and errors about it
// are passed over from now on, also after it is gone. Does nothing for a window not on X11.
void WatchX11Window(SDL_Window* window);

// A child X11 window that the Direct3D side made in the watched window of SDL window `parent`:
// errors about it are passed over too, and its exposures are the parent's (X reports those of the
// area a child covers to the child alone).
void WatchX11Child(Uint32 parent, unsigned long child);
// Frees the child's entry; declared for the Direct3D side in sdl_window.h.
void UnwatchX11Child(unsigned long child);

// The SDL window id of the watched window whose X11 window the event says was destroyed, else 0.
// The event is one of SDL_SYSWMEVENT, which WatchX11Window switches on. Our own SDL_DestroyWindow
// brings a DestroyNotify too; by then SDL has let the id go (SDL_GetWindowFromID answers nullptr).
Uint32 X11WindowDestroyed(const SDL_SysWMmsg* message);

// The SDL window id of the window whose watched child the event says was exposed, else 0.
Uint32 X11ChildExposed(const SDL_SysWMmsg* message);

}  // namespace winport::win32
