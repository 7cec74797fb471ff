// Whether a window manager runs on an X server. Kept apart because Xlib's headers define names
// (Window, Bool, None, ...) that clash with Win32's.
#pragma once

struct _XDisplay;

namespace winport::window_system {

// True when an EWMH window manager announces itself (_NET_SUPPORTING_WM_CHECK on the root
// window); false without one.
bool X11WindowManagerRunning(_XDisplay* display);

}  // namespace winport::window_system
