// The one place where the Direct3D side of winport reaches into the Win32 side: from a window
// handle to the SDL window behind it. Everything else the Direct3D side needs about a window
// (alive, minimised, client size) it asks through the public API: IsWindow, IsIconic,
// GetClientRect.
#pragma once

#include <windows.h>

struct SDL_Window;

namespace winport::win32 {

// The SDL window behind a window handle, or nullptr when the handle names no live window (never
// created, or destroyed since). The pointer is valid until the window is destroyed.
SDL_Window* GetSdlWindow(HWND window);

// An X11 window that the Direct3D side made inside the SDL window's X11 window, selecting
// Expose. Its exposures are the window's (WM_PAINT). When another client destroys the window, the
// child goes with it, and errors about it mean no more than that: they are passed over as the
// window's own are.
void WatchX11Child(SDL_Window* window, unsigned long child);
// The child is destroyed, and the server has taken that (no error about it can come any more).
void UnwatchX11Child(unsigned long child);

}  // namespace winport::win32
