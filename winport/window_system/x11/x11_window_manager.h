// Whether a window manager runs on an X server. Kept apart because Xlib's headers define names
// (Window, Bool, None, ...) that clash with Win32's.
#pragma once

struct _XDisplay;

namespace winport::window_system {

// True while an EWMH window manager runs: _NET_SUPPORTING_WM_CHECK on the root window names a
// window whose own _NET_SUPPORTING_WM_CHECK names itself. A window manager that was killed leaves
// the root's property behind, naming a window that is gone, so the root's property alone is not
// enough. Asked anew at each call (a window manager may start, be replaced or die at any time).
bool X11WindowManagerRunning(_XDisplay* display);

}  // namespace winport::window_system
