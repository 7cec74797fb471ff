// What the Direct3D side asks of the Win32 side (dxgi_services.h). Full screen for a swap chain:
// the window system covers the screen (and gives the earlier placement back) and reports the new
// placement, which reaches the window procedure as WM_SIZE like any change the window system makes.
// The window's full-screen state is what the window system last made or reported, whoever changed
// it, so that a swap chain never says full screen while the screen shows a window.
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
  // A minimised window is restored first, as Windows does before it makes one full screen; a
  // hidden one is shown, full screen being what the screen shows.
  if (fullScreen && (window->iconic || !window->visible)) {
    ShowWindow(handle, window->iconic ? SW_RESTORE : SW_SHOW);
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

void WindowSystemFullScreenChanged(HWND handle, bool fullScreen) {
  // The placement that comes with it arrives as its own reports.
  Window* window = LookUpWindow(handle);
  if (window == nullptr) return;
  window->fullScreen = fullScreen;
  if (fullScreen) window->maximized = false;
}

bool IsWindowFullScreen(HWND handle) {
  const Window* window = LookUpWindow(handle);
  return window != nullptr && window->lifecycle == WindowLifecycle::kAlive && window->fullScreen;
}

}  // namespace winport::win32
