// The seam to the Direct3D side: the SDL window behind a window handle.
#include "sdl_window.h"

#include "sdl_window_system.h"
#include "window_registry.h"
#include "x11_window_loss.h"

namespace winport::win32 {

SDL_Window* GetSdlWindow(HWND handle) {
  const Window* window = LookUpWindow(handle);
  // Windows of another window system (headless) have none.
  const auto* sdlWindow =
      window != nullptr ? dynamic_cast<const SdlWindow*>(window->system.get()) : nullptr;
  return sdlWindow != nullptr ? sdlWindow->sdl() : nullptr;
}

void WatchX11Child(SDL_Window* window, unsigned long child) {
  WatchX11Child(SDL_GetWindowID(window), child);
}

}  // namespace winport::win32
