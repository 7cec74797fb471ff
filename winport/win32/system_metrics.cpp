// GetSystemMetrics, for the size of the screen and the largest window.
#include <windows.h>

#include "errors.h"
#include "window_system/window_system.h"

using namespace winport::win32;

int WINAPI GetSystemMetrics(int index) {
  return OrOutOfMemory<int>(0, [&]() -> int {
    // Windows answers 0 for what it cannot tell; without a display there is no screen.
    if (!winport::window_system::TheWindowSystem().Start()) return 0;
    RECT screen = {};
    switch (index) {
      case SM_CXSCREEN:
      case SM_CYSCREEN:
        // The bounds are what windows may cover, which on a screen without panels (Xvfb) is the
        // whole of it.
        if (!winport::window_system::TheWindowSystem().UsableBounds(&screen)) return 0;
        return index == SM_CXSCREEN ? screen.right - screen.left : screen.bottom - screen.top;
      case SM_CXMAXTRACK:
      case SM_CYMAXTRACK:
        // Windows' largest tracking size is the virtual screen with the sizing frame around it.
        // Here the window manager's frame lies outside the window, which is all client area, so
        // nothing is added.
        if (!winport::window_system::TheWindowSystem().VirtualScreenBounds(&screen)) return 0;
        return index == SM_CXMAXTRACK ? screen.right - screen.left : screen.bottom - screen.top;
      default:
        return 0;
    }
  });
}
