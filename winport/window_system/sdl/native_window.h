// The native window behind an SDL window, as the protocol parts beneath SDL (x11/, wayland/) take
// it. SDL is asked once, when the window is made (and again for Wayland's toplevel, which SDL makes
// anew each time it shows the window); the window record keeps the answer.
#pragma once

struct SDL_Window;
struct _XDisplay;  // Xlib's Display, named without Xlib's headers (their macros clash with Win32's)
struct wl_display;
struct wl_surface;
struct xdg_toplevel;

namespace winport::window_system {

struct NativeWindow {
  enum class Kind { kOther, kX11, kWayland };
  Kind kind = Kind::kOther;
  // X11: SDL's connection and the window on it.
  _XDisplay* x11Display = nullptr;
  unsigned long x11Window = 0;
  // Wayland: SDL's connection, the window's surface and its toplevel (nullptr while hidden).
  wl_display* waylandDisplay = nullptr;
  wl_surface* waylandSurface = nullptr;
  xdg_toplevel* waylandToplevel = nullptr;
};

NativeWindow NativeWindowOf(SDL_Window* window);

}  // namespace winport::window_system
