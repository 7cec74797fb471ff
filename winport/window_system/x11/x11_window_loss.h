// An SDL window's X11 window destroyed by another client (XDestroyWindow, or xkill on a client
// that created it). Windows has no such event: no other process can destroy a window. Here the
// window system's window simply vanishes, so the Win32 window goes too, as DestroyWindow takes it,
// and the requests still on their way about it meet errors that mean nothing more than that
// (x11_errors.h passes them over).
// Kept apart because Xlib's headers define names (Window, Bool, None, ...) that clash with Win32's.
#pragma once

#include <SDL.h>

struct _XDisplay;

namespace winport::window_system {

// Makes the destruction of the X11 window `window` of SDL window `sdlId` known: it is reported by
// X11WindowDestroyed, and errors about it are passed over from now on, also after it is gone.
void WatchX11Window(Uint32 sdlId, unsigned long window);

// A child X11 window made in the watched window of SDL window `parent` (the OpenGL drawable):
// errors about it are passed over too, and its exposures are the parent's (X reports those of the
// area a child covers to the child alone).
void WatchX11Child(Uint32 parent, unsigned long child);
// The child is destroyed, and the server has taken that (no error about it can come any more).
void UnwatchX11Child(unsigned long child);

// The SDL window id of the watched window whose X11 window the event says was destroyed, else 0.
// The event is one of SDL_SYSWMEVENT, which WatchX11Window switches on. Our own SDL_DestroyWindow
// brings a DestroyNotify too; by then SDL has let the id go (SDL_GetWindowFromID answers nullptr).
Uint32 X11WindowDestroyed(const SDL_SysWMmsg* message);

// The SDL window id of the window whose watched child the event says was exposed, else 0.
Uint32 X11ChildExposed(const SDL_SysWMmsg* message);

// Whether the X11 window `window` is still there (one round trip).
bool X11WindowExists(_XDisplay* display, unsigned long window);

// SDL_HideWindow, which SDL_DestroyWindow calls for a shown window, withdraws the X11 window and
// then waits for its UnmapNotify without a bound. It asks the server whether the window is mapped
// first, but for a destroyed window that request fails and SDL reads an answer it never got. A
// window that another client destroyed sends no UnmapNotify, so SDL would wait forever. This puts
// one at the head of SDL's event queue, which ends that wait at once; when SDL does not wait, its
// event handling passes the event by later, its window being gone.
void ReleaseWaitForUnmap(_XDisplay* display, unsigned long window);

}  // namespace winport::window_system
