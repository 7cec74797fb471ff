// Windows' default message handling, for the messages winport produces.
#include <windows.h>

#include "activation.h"
#include "errors.h"
#include "window_class.h"
#include "window_messages.h"
#include "window_registry.h"

using namespace winport::win32;

namespace {

void HandleWindowPosChanging(HWND handle, WindowPos* pos) {
  const Window* window = LookUpWindow(handle);
  if (window == nullptr || pos == nullptr || (pos->flags & kSwpNoSize)) return;
  if (!HasOverlappedSizing(window->style)) return;
  MinMaxInfo info = DefaultMinMaxInfo();
  window = SendAndLookUp(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (window == nullptr || window->iconic) return;
  pos->cx = ClampToTrack(pos->cx, info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
  pos->cy = ClampToTrack(pos->cy, info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
}

void HandleWindowPosChanged(HWND handle, const WindowPos* pos) {
  if (pos == nullptr) return;
  const Window* window = LookUpWindow(handle);
  if (window != nullptr && !(pos->flags & kSwpNoClientMove)) {
    window = SendAndLookUp(handle, WM_MOVE, 0, MAKELPARAM(window->rect.left, window->rect.top));
  }
  if (window != nullptr && (!(pos->flags & kSwpNoClientSize) || (pos->flags & kSwpStateChanged))) {
    SendToWindow(handle, WM_SIZE, SizeKind(*window),
                 MAKELPARAM(window->ClientWidth(), window->ClientHeight()));
  }
}

// The window-menu commands. The low four bits of the command are Windows' own and are ignored.
LRESULT HandleSysCommand(HWND handle, WPARAM command) {
  switch (command & 0xFFF0) {
    case SC_CLOSE:
      // Sent, not posted: the close button, Alt+F4 and the window system's close request all end
      // in the one WM_CLOSE that the window procedure decides on.
      return SendMessageA(handle, WM_CLOSE, 0, 0);
    case SC_MINIMIZE:
      ShowWindow(handle, SW_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      ShowWindow(handle, SW_SHOWMAXIMIZED);
      return 0;
    case SC_RESTORE:
      if (IsIconic(handle) || LookUpWindow(handle)->maximized) ShowWindow(handle, SW_RESTORE);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  return OrOutOfMemory<LRESULT>(0, [&]() -> LRESULT {
    Window* window = LookUpWindow(handle);
    if (window == nullptr) return 0;
    switch (message) {
      case WM_NCCREATE: {
        // Windows sets the window text here, so a procedure that answers WM_NCCREATE itself
        // leaves its window without one.
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (create != nullptr && create->lpszName != nullptr)
          SetWindowText(*window, create->lpszName);
        return TRUE;
      }
      case WM_NCCALCSIZE:
        // No non-client area: the client rectangle is the window rectangle as given.
        return 0;
      case WM_NCACTIVATE:
        return TRUE;
      case WM_ACTIVATE:
        // The default for an activated window that is not minimised is to take the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !window->iconic) SetFocusWindow(handle);
        return 0;
      case WM_WINDOWPOSCHANGING:
        HandleWindowPosChanging(handle, reinterpret_cast<WindowPos*>(lParam));
        return 0;
      case WM_WINDOWPOSCHANGED:
        HandleWindowPosChanged(handle, reinterpret_cast<const WindowPos*>(lParam));
        return 0;
      case WM_PAINT:
        // What BeginPaint/EndPaint do for the default: validate the client area, so WM_PAINT stops.
        window->paintPending = false;
        return 0;
      case WM_ERASEBKGND:
        // No GDI here to fill a background brush with: nothing was erased.
        return 0;
      case WM_SYSKEYDOWN:
        // Alt+F4 asks the window to close through its window menu's command, posted so that the
        // key's own message is handled to its end first. Winport does this itself rather than
        // leave the key to an X11 window manager, so that it works with any window manager or none.
        // A class without the close command (CS_NOCLOSE) does not get it from the keyboard either.
        if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN) != 0 &&
            (window->windowClass->description.style & CS_NOCLOSE) == 0) {
          PostMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
      case WM_SYSCOMMAND:
        return HandleSysCommand(handle, wParam);
      case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
      default:
        return 0;
    }
  });
}
