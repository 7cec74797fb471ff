// The X11 WM_CLASS property of a window. Kept apart because Xlib's headers define names
// (Window, Bool, None, ...) that clash with Win32's.
#pragma once

struct _XDisplay;

namespace winport::window_system {

// Sets WM_CLASS to (name, name). Must be called before the window is first mapped: window
// managers read it then.
void SetX11ClassHint(_XDisplay* display, unsigned long window, const char* name);

}  // namespace winport::window_system
