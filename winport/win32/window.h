// Winport's window object: what Windows keeps behind an HWND, plus the window system's window
// that shows it. Handles map to these objects only through window_registry.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "window_system/window_system.h"

namespace winport::win32 {

struct WindowClass;

enum class WindowLifecycle {
  kCreating,    // between the first creation message and CreateWindowExA's return
  kAlive,       //
  kDestroying,  // from DestroyWindow (or a refused creation) until its WM_NCDESTROY returns
};

struct Window {
  HWND handle = nullptr;
  WindowClass* windowClass = nullptr;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  WindowLifecycle lifecycle = WindowLifecycle::kCreating;

  std::unique_ptr<window_system::SystemWindow> system;

  // The client area in screen coordinates. X11 window managers draw the frame outside the X
  // window, so winport's window rectangle and client rectangle are the same. While minimised
  // it is Windows' empty rectangle at (-32000, -32000), and restoredRect keeps the one to go
  // back to (also while maximised).
  RECT rect = {};
  RECT restoredRect = {};

  // State answered from here, never from the X server (IsWindowVisible, IsIconic, GetClientRect
  // run every frame).
  bool visible = false;
  bool iconic = false;
  bool maximized = false;

  // Windows defers WM_SIZE and WM_MOVE of overlapped and resizable windows to their first
  // showing; other windows get them right after WM_CREATE.
  bool needsSizeMessages = false;
  // An invalid client area: WM_PAINT is produced until DefWindowProcA validates it.
  bool paintPending = false;
  // A close request from the window system (WM_SYSCOMMAND SC_CLOSE) is queued and not yet
  // retrieved (close requests merge).
  bool closePending = false;
  // A swap chain has the window full screen: it covers its screen.
  bool fullScreen = false;
  // Larger for the more recently activated window: the next one to activate when it goes away.
  std::uint64_t activationStamp = 0;

  int ClientWidth() const { return rect.right - rect.left; }
  int ClientHeight() const { return rect.bottom - rect.top; }
};

// Calls the window's procedure, as SendMessageA does. The window may be gone when it returns: look
// it up again by handle before touching it.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// SendToWindow, then the window again: nullptr when the procedure destroyed it meanwhile.
Window* SendAndLookUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT* result = nullptr);

// Sets the window text and the window system's title.
void SetWindowText(Window& window, const char* text);

// WM_SIZE's wParam for the window's state.
inline WPARAM SizeKind(const Window& window) {
  return window.iconic ? SIZE_MINIMIZED : window.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// True for the windows that Windows treats as overlapped for sizing purposes: they get
// WM_GETMINMAXINFO and have their size messages deferred to the first showing.
inline bool HasOverlappedSizing(DWORD style) {
  return (style & WS_THICKFRAME) != 0 || (style & (WS_POPUP | WS_CHILD)) == 0;
}

}  // namespace winport::win32
