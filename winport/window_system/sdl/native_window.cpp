#include "native_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace winport::window_system {

NativeWindow NativeWindowOf(SDL_Window* window) {
  NativeWindow native;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return native;
  if (info.subsystem == SDL_SYSWM_X11) {
    native.kind = NativeWindow::Kind::kX11;
    native.x11Display = info.info.x11.display;
    native.x11Window = info.info.x11.window;
  } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
    native.kind = NativeWindow::Kind::kWayland;
    native.waylandDisplay = info.info.wl.display;
    native.waylandSurface = info.info.wl.surface;
    native.waylandToplevel = info.info.wl.xdg_toplevel;
  }
  return native;
}

}  // namespace winport::window_system
