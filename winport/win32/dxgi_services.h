// What the Direct3D side asks of the Win32 side: the window system's window behind a handle, which
// the devices present into, and DXGI's full screen and window association. On Windows DXGI
// restyles and places the window itself and watches the window's messages through a hook; here
// the Win32 side does both for it.
#pragma once

#include <windows.h>

#include "window_system/window_system.h"

namespace winport::win32 {

// The window system's window behind `window`, or nullptr when it names no live window. Valid until
// the window is destroyed; what it hands out (its surfaces) may live longer.
window_system::SystemWindow* SystemWindowOf(HWND window);

// Full screen as an X11 desktop has it: the window covers the screen that holds it, without a
// frame, in the desktop's own mode (no mode change). The window procedure gets the placement
// messages of the new client area, WM_SIZE among them. Going back gives the window its earlier
// place and size. False when `window` names no live window or the window system cannot switch
// it; the window keeps its state then.
bool SetWindowFullScreen(HWND window, bool fullScreen);

// Whether `window` is full screen now: the one record of it, which every swap chain on the window
// reads, so that two of them cannot disagree. False when it names no live window.
bool IsWindowFullScreen(HWND window);

// Called with each message that PeekMessageA removes from the queue, before the program sees it,
// as a WH_GETMESSAGE hook is on Windows (where DXGI watches the keys of its windows with one).
// One hook; nullptr removes it.
using RetrievedMessageHook = void (*)(const MSG& message);
void SetRetrievedMessageHook(RetrievedMessageHook hook);

}  // namespace winport::win32
