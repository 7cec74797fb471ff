// A window's full screen as EWMH keeps it (_NET_WM_STATE_FULLSCREEN in _NET_WM_STATE), and the
// close command a window manager offers for it (_MOTIF_WM_HINTS). With a window manager the state
// is the window manager's, asked for with a message to the root window; without one nobody else
// keeps it, so the window's own property is written, for other clients and a window manager that
// starts later to read. Kept apart because Xlib's headers define names (Window, Bool, None, ...)
// that clash with Win32's.
#pragma once

#include <SDL.h>

struct _XDisplay;

namespace winport::window_system {

// Whether the window's _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN now.
bool X11FullScreen(_XDisplay* display, unsigned long window);

// Asks the running window manager to add or remove the state, and waits (at most a second) until
// the property says it did: false when it did not.
bool RequestX11FullScreen(_XDisplay* display, unsigned long window, bool on);

// Without a window manager: adds or removes the state in the property itself, keeping the rest.
void WriteX11FullScreen(_XDisplay* display, unsigned long window, bool on);

// The window whose _NET_WM_STATE the event (one of SDL_SYSWMEVENT) says changed, else 0.
unsigned long X11StateChanged(const SDL_SysWMmsg* message);

// The size of the screen as the X server has it now (Xlib's DisplayWidth is the size at
// connection); false when it cannot be had.
bool X11ScreenSize(_XDisplay* display, int* width, int* height);

// Without a window manager a window has no frame: _NET_FRAME_EXTENTS, which a window manager that
// died leaves behind and by which SDL offsets every move, is made to say so.
void ClearX11FrameExtents(_XDisplay* display, unsigned long window);

// Brings a minimised window back as ICCCM has it: by mapping it again, which a window manager
// takes as the request to restore it. Also right after the request to minimise it, which the
// window manager may not have carried out yet.
void RestoreX11Window(_XDisplay* display, unsigned long window);
// Asks the window manager to iconify the window (ICCCM: WM_CHANGE_STATE), whatever SDL believes
// of it.
void IconifyX11Window(_XDisplay* display, unsigned long window);

// Window managers that read Motif's hints offer no close command (and no close button) for a
// window whose functions leave it out. `bordered`: the decorations the window has (SDL writes the
// same property for its borders, so this is written again after each change of them).
void SetX11NoCloseHints(_XDisplay* display, unsigned long window, bool bordered);

}  // namespace winport::window_system
