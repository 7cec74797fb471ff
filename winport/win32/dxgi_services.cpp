// What the Direct3D side asks of the Win32 side (dxgi_services.h). Full screen for a swap chain:
// the window system covers the screen (and gives the earlier placement back) and reports the new
// placement, which reaches the window procedure as WM_SIZE like any change the window system makes.
#include "dxgi_services.h"

#include "window_registry.h"
#include "window_system/window_system.h"

namespace winport::win32 {

window_system::SystemWindow* SystemWindowOf(HWND handle) {
  Window* window = LookUpWindow(handle);
  return window != nullptr ? window->system.get() : nullptr;
}

bool SetWindowFullScreen(HWND handle, bool fullScreen) {
  Window* window = LookUpWindow(handle);
  if (window == nullptr || window->lifecycle != WindowLifecycle::kAlive) return false;
  if (window->fullScreen == fullScreen) return true;
  // A minimised window is restored first, as Windows does before it makes one full screen.
  if (fullScreen && window->iconic) {
    ShowWindow(handle, SW_RESTORE);
    window = LookUpWindow(handle);
    if (window == nullptr) return false;
  }
  // The state changes only when the window system has made the change: a window it could not
  // switch is not reported as switched.
  if (window->system != nullptr && !window->system->SetFullScreen(fullScreen)) return false;
  window->fullScreen = fullScreen;
  window->maximized = false;
  // The window system's report comes with the next look at its events; take it now, so that the
  // window procedure has its WM_SIZE when the switch returns, as on Windows.
  winport::window_system::TheWindowSystem().PumpEvents();
  return true;
}

bool IsWindowFullScreen(HWND handle) {
  const Window* window = LookUpWindow(handle);
  return window != nullptr && window->lifecycle == WindowLifecycle::kAlive && window->fullScreen;
}

}  // namespace winport::win32
