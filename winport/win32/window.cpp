// Window objects: creation with Windows' creation messages, destruction, and the simple
// queries, which all answer from the cached state.
#include "window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "activation.h"
#include "errors.h"
#include "message_queue.h"
#include "placement.h"
#include "window_class.h"
#include "window_messages.h"
#include "window_registry.h"

namespace winport::win32 {

LRESULT SendToWindow(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  const Window* window = LookUpWindow(handle);
  if (window == nullptr || window->procedure == nullptr) return 0;
  return window->procedure(handle, message, wParam, lParam);
}

Window* SendAndLookUp(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const LRESULT answer = SendToWindow(handle, message, wParam, lParam);
  if (result != nullptr) *result = answer;
  return LookUpWindow(handle);
}

void SetWindowText(Window& window, const char* text) {
  window.text = text != nullptr ? text : "";
  if (window.system) window.system->SetTitle(window.text.c_str());
}

namespace {

// Removes a window from everything that knows it and destroys its window system's window. Its
// procedure has had WM_NCDESTROY.
void ReleaseWindow(HWND handle) {
  std::unique_ptr<Window> window = RemoveWindow(handle);
  if (!window) return;
  DiscardWindowMessages(handle);
  window->windowClass->windowCount--;
}

// A creation refused by WM_NCCREATE or WM_CREATE: Windows sends only WM_NCDESTROY then.
void AbandonCreation(HWND handle) {
  Window* window = LookUpWindow(handle);
  if (window == nullptr) return;
  window->lifecycle = WindowLifecycle::kDestroying;
  SendToWindow(handle, WM_NCDESTROY, 0, 0);
  ReleaseWindow(handle);
}

// The class and the parent of a new window, checked as Windows does; the error for SetLastError,
// or kErrorSuccess.
DWORD CheckCreation(const WindowClass* windowClass, DWORD style, HWND parent) {
  if (windowClass == nullptr) return kErrorClassDoesNotExist;
  if (style & WS_CHILD) {
    if (parent == nullptr) return kErrorTopLevelWithChildStyle;
    if (LookUpWindow(parent) == nullptr) return kErrorInvalidWindowHandle;
    // Child windows are not part of winport; it does not pretend to make one.
    return kErrorCallNotImplemented;
  }
  // A parent of a top-level window is its owner; winport keeps no owner relationship.
  if (parent != nullptr && LookUpWindow(parent) == nullptr) return kErrorInvalidWindowHandle;
  return kErrorSuccess;
}

// CW_USEDEFAULT resolved: overlapped windows get a position from the window system and three
// quarters of the usable screen; for pop-up windows it means 0.
window_system::SystemWindowRequest PlaceRequest(DWORD style, int x, int y, int width, int height) {
  const bool overlapped = (style & WS_POPUP) == 0;
  window_system::SystemWindowRequest request;
  if (x != CW_USEDEFAULT) {
    request.x = x;
    request.y = y;
  } else {
    request.defaultPosition = overlapped;
  }
  if (width != CW_USEDEFAULT) {
    request.width = std::max(width, 0);
    request.height = std::max(height, 0);
  } else if (RECT bounds;
             overlapped && winport::window_system::TheWindowSystem().UsableBounds(&bounds)) {
    request.width = (bounds.right - bounds.left) * 3 / 4;
    request.height = (bounds.bottom - bounds.top) * 3 / 4;
  }
  request.resizable = (style & WS_THICKFRAME) != 0;
  request.borderless = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
  return request;
}

// The window record, in the registry and with its window system's window; nullptr with the last
// error set when either cannot be had.
Window* NewWindow(WindowClass& windowClass, DWORD exStyle, DWORD style, HINSTANCE instance,
                  window_system::SystemWindowRequest request) {
  auto owned = std::make_unique<Window>();
  owned->windowClass = &windowClass;
  owned->procedure = windowClass.description.lpfnWndProc;
  owned->instance = instance != nullptr ? instance : windowClass.instance;
  owned->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  owned->exStyle = exStyle;
  owned->needsSizeMessages = HasOverlappedSizing(style);
  request.closable = (windowClass.description.style & CS_NOCLOSE) == 0;
  const HWND handle = AddWindow(std::move(owned));
  if (handle == nullptr) {
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
  }
  Window* window = LookUpWindow(handle);
  request.handle = handle;
  request.className = windowClass.name.c_str();
  try {
    window->system = winport::window_system::TheWindowSystem().CreateWindow(request);
  } catch (const std::bad_alloc&) {
    // Out of memory on the way: the record goes too, and the entry point says why.
    RemoveWindow(handle);
    throw;
  }
  if (!window->system) {
    RemoveWindow(handle);
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
  }
  windowClass.windowCount++;
  const POINT origin = window->system->Origin();
  window->rect = RECT{origin.x, origin.y, origin.x + request.width, origin.y + request.height};
  window->restoredRect = window->rect;
  return window;
}

// Windows asks an overlapped window for its tracking limits before anything else and holds the
// size asked for within them.
Window* ApplyCreationLimits(HWND handle) {
  MinMaxInfo info = DefaultMinMaxInfo();
  Window* window = SendAndLookUp(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (window == nullptr) return nullptr;
  const int width =
      ClampToTrack(window->ClientWidth(), info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
  const int height =
      ClampToTrack(window->ClientHeight(), info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
  window->rect.right = window->rect.left + width;
  window->rect.bottom = window->rect.top + height;
  window->restoredRect = window->rect;
  return window;
}

// WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE; false when the procedure refused or destroyed the
// window (which is gone then).
bool SendCreationMessages(HWND handle, CREATESTRUCTA& create) {
  LRESULT answer = 0;
  Window* window =
      SendAndLookUp(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create), &answer);
  if (window == nullptr) return false;
  if (answer == FALSE) {
    AbandonCreation(handle);
    return false;
  }
  RECT clientRect = window->rect;
  SendToWindow(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&clientRect));
  window = SendAndLookUp(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create), &answer);
  if (window == nullptr) return false;
  if (answer == -1) {
    AbandonCreation(handle);
    return false;
  }
  window->lifecycle = WindowLifecycle::kAlive;
  return true;
}

}  // namespace

void SendSizeMessages(HWND handle) {
  const Window* window = LookUpWindow(handle);
  if (window == nullptr) return;
  window = SendAndLookUp(handle, WM_SIZE, SizeKind(*window),
                         MAKELPARAM(window->ClientWidth(), window->ClientHeight()));
  if (window == nullptr) return;
  SendToWindow(handle, WM_MOVE, 0, MAKELPARAM(window->rect.left, window->rect.top));
}

void WindowSystemExposed(HWND handle) {
  Window* window = LookUpWindow(handle);
  if (window != nullptr && window->visible && !window->iconic) window->paintPending = true;
}

namespace {

// It arrives as Windows' close button does: the window menu's close command, which
// DefWindowProcA turns into WM_CLOSE. Exactly one until the program has taken it.
void QueueCloseRequest(HWND handle) {
  Window* window = LookUpWindow(handle);
  if (window == nullptr || window->closePending || window->lifecycle != WindowLifecycle::kAlive) {
    return;
  }
  window->closePending = true;
  QueueInputMessage(handle, WM_SYSCOMMAND, SC_CLOSE, 0, 0);
}

}  // namespace

void WindowSystemCloseRequested(HWND handle) {
  // A class without the close command offers no close button on Windows, so nothing there can
  // ask; where a window manager offers one anyway, its request is ignored as Windows would.
  const Window* window = LookUpWindow(handle);
  if (window == nullptr || (window->windowClass->description.style & CS_NOCLOSE) != 0) return;
  QueueCloseRequest(handle);
}

void WindowSystemQuitRequested() {
  // Every top-level window gets its close request, so the program ends as it does when its
  // window is closed. Close requests merge, so one already queued is not doubled.
  bool any = false;
  ForEachWindow([&](HWND handle) {
    if (LookUpWindow(handle)->lifecycle != WindowLifecycle::kAlive) return;
    any = true;
    // Also for CS_NOCLOSE: the process was asked to end, which no class can refuse.
    QueueCloseRequest(handle);
  });
  // No window to close: nothing else would end the program, so it is asked to quit.
  if (!any) PostQuitMessage(0);
}

}  // namespace winport::win32

using namespace winport::win32;

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  return OrOutOfMemory<HWND>(nullptr, [&]() -> HWND {
    WindowClass* windowClass = className != nullptr ? LookUpClass(className, instance) : nullptr;
    if (const DWORD error = CheckCreation(windowClass, style, parent); error != kErrorSuccess) {
      SetLastError(error);
      return nullptr;
    }
    if (!winport::window_system::TheWindowSystem().Start()) {
      SetLastError(kErrorDeviceNotAvailable);
      return nullptr;
    }
    Window* window =
        NewWindow(*windowClass, exStyle, style, instance, PlaceRequest(style, x, y, width, height));
    if (window == nullptr) return nullptr;
    const HWND handle = window->handle;
    if (HasOverlappedSizing(style) && ApplyCreationLimits(handle) == nullptr) return nullptr;
    window = LookUpWindow(handle);

    CREATESTRUCTA create = {};
    create.lpCreateParams = param;
    create.hInstance = window->instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = window->ClientWidth();
    create.cy = window->ClientHeight();
    create.x = window->rect.left;
    create.y = window->rect.top;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    if (!SendCreationMessages(handle, create)) return nullptr;

    // Windows defers these for overlapped windows to their first showing (ShowWindow).
    if (!HasOverlappedSizing(style)) SendSizeMessages(handle);
    if (style & WS_VISIBLE) {
      const int command = (style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                          : (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOW;
      ShowWindow(handle, command);
    }
    return LookUpWindow(handle) != nullptr ? handle : nullptr;
  });
}

BOOL WINAPI DestroyWindow(HWND handle) {
  return OrOutOfMemory<BOOL>(FALSE, [&]() -> BOOL {
    Window* window = LookUpWindow(handle);
    if (window == nullptr) {
      SetLastError(kErrorInvalidWindowHandle);
      return FALSE;
    }
    // Asked again from a procedure while on its way out: it is being destroyed already.
    if (window->lifecycle == WindowLifecycle::kDestroying) return TRUE;
    window->lifecycle = WindowLifecycle::kDestroying;

    // Windows hides a visible window first (without WM_SHOWWINDOW), then moves activation and
    // focus away from it, and only then sends the destruction messages.
    if (window->visible) {
      SetWindowPlacement(handle, 0, 0, 0, 0,
                         kSwpHideWindow | kSwpNoActivate | kSwpNoSize | kSwpNoMove | kSwpNoZOrder);
    }
    DeactivateWindow(handle);
    SendToWindow(handle, WM_DESTROY, 0, 0);
    SendToWindow(handle, WM_NCDESTROY, 0, 0);
    ReleaseWindow(handle);
    return TRUE;
  });
}

namespace winport::win32 {

// Nothing on Windows destroys a window behind its thread's back, so there is no message for it;
// what the program can be told is that its window was destroyed, and it then ends as it would
// after a close. The window system's window is released with it, which only passes over a window
// that is gone already.
void WindowSystemDestroyed(HWND handle) {
  DestroyWindow(handle);
}

}  // namespace winport::win32

BOOL WINAPI IsWindow(HWND handle) {
  return LookUpWindow(handle) != nullptr ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND handle) {
  const Window* window = LookUpWindow(handle);
  if (window == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  return window->visible ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND handle) {
  const Window* window = LookUpWindow(handle);
  if (window == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  return window->iconic ? TRUE : FALSE;
}

BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
  const Window* window = LookUpWindow(handle);
  if (window == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  if (rect == nullptr) {
    SetLastError(kErrorNoAccess);
    return FALSE;
  }
  *rect = RECT{0, 0, window->ClientWidth(), window->ClientHeight()};
  return TRUE;
}

int WINAPI GetWindowTextA(HWND handle, LPSTR text, int maxCount) {
  // Windows asks the window's own procedure (WM_GETTEXT); this subset has no WM_GETTEXT, so
  // the text is read where DefWindowProcA keeps it.
  const Window* window = LookUpWindow(handle);
  if (window == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  if (text == nullptr || maxCount <= 0) return 0;
  const std::size_t count = std::min(window->text.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(text, window->text.data(), count);
  text[count] = '\0';
  return static_cast<int>(count);
}

LRESULT WINAPI SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LookUpWindow(handle) == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  return SendToWindow(handle, message, wParam, lParam);
}
