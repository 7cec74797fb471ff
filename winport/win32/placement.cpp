#include "placement.h"

#include "activation.h"
#include "errors.h"
#include "window_messages.h"
#include "window_registry.h"
#include "window_system/window_system.h"

namespace winport::win32 {
namespace {

RECT MakeRect(int x, int y, int width, int height) {
  return RECT{x, y, x + width, y + height};
}

// Tells a hidden window that it is about to be shown (WM_SHOWWINDOW), as minimising, restoring and
// maximising do. The window again, or nullptr when its procedure destroyed it meanwhile;
// `showing` says whether it was hidden.
Window* AnnounceShowing(HWND handle, bool* showing) {
  Window* window = LookUpWindow(handle);
  *showing = window != nullptr && !window->visible;
  if (!*showing) return window;
  return SendAndLookUp(handle, WM_SHOWWINDOW, TRUE, 0);
}

// Tells the window system the cached placement; it sends on only what differs from what it has.
void ApplyToWindowSystem(Window& window) {
  if (!window.system) return;
  if (window.visible) {
    window.system->Show();
  } else {
    window.system->Hide();
  }
  // A minimised window keeps its window system's window as it was; only Windows' bookkeeping
  // shrinks it.
  if (window.iconic) return;
  window.system->Resize(window.ClientWidth(), window.ClientHeight());
  window.system->MoveTo(window.rect.left, window.rect.top);
}

// The flags of a placement change that changes the window's state: shows it when it was hidden.
UINT StateChangeFlags(bool showing, bool activate) {
  UINT flags = kSwpStateChanged | kSwpFrameChanged | kSwpNoZOrder;
  if (showing) flags |= kSwpShowWindow;
  if (!activate) flags |= kSwpNoActivate;
  return flags;
}

void PlaceAt(HWND handle, const RECT& to, UINT flags) {
  SetWindowPlacement(handle, to.left, to.top, to.right - to.left, to.bottom - to.top, flags);
}

// Minimises the window (state and messages). `tellSystem` is false when the window system
// reported it.
void Minimize(HWND handle, bool activate, bool tellSystem) {
  Window* window = LookUpWindow(handle);
  if (window == nullptr) return;
  if (window->iconic) {
    // Minimised already; a hidden one is shown as it is.
    if (!window->visible) {
      SendToWindow(handle, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPlacement(
          handle, 0, 0, 0, 0,
          kSwpShowWindow | kSwpNoSize | kSwpNoMove | (activate ? 0 : kSwpNoActivate));
    }
    return;
  }
  // Windows takes the focus from a window it minimises, before anything else.
  if (FocusWindow() == handle) SetFocusWindow(nullptr);
  bool showing = false;
  window = AnnounceShowing(handle, &showing);
  if (window == nullptr) return;
  if (!window->maximized) window->restoredRect = window->rect;
  window->iconic = true;
  window->paintPending = false;
  if (tellSystem && window->system) window->system->Minimize();
  SetWindowPlacement(handle, kMinimizedOrigin, kMinimizedOrigin, 0, 0,
                     StateChangeFlags(showing, activate));
}

// Brings a minimised or maximised window back to its restored placement.
void Restore(HWND handle, bool tellSystem) {
  bool showing = false;
  Window* window = AnnounceShowing(handle, &showing);
  if (window == nullptr) return;
  const bool stateChanges = window->iconic || window->maximized;
  // Restoring a window that was maximised before it was minimised gives back the restored
  // placement here, not the maximised one: SDL has no "restore to maximised".
  window->iconic = false;
  window->maximized = false;
  if (tellSystem && stateChanges && window->system) window->system->Restore();
  if (stateChanges) {
    PlaceAt(handle, window->restoredRect, StateChangeFlags(showing, true));
  } else if (showing) {
    PlaceAt(handle, window->rect, kSwpNoZOrder | kSwpShowWindow);
  }
  // Restoring activates the window; one that stayed active while minimised gets its focus back.
  if (ActiveWindow() != handle) {
    ActivateWindow(handle);
  } else if (FocusWindow() != handle) {
    SetFocusWindow(handle);
  }
}

void Maximize(HWND handle, bool tellSystem) {
  bool showing = false;
  Window* window = AnnounceShowing(handle, &showing);
  if (window == nullptr) return;
  if (!window->maximized || window->iconic) {
    if (!window->iconic) window->restoredRect = window->rect;
    const RECT from = window->iconic ? window->restoredRect : window->rect;
    window->iconic = false;
    window->maximized = true;
    // The size comes from the window manager, which reports it as a resize; until then (or for
    // good, without a window manager) the window keeps its size.
    if (tellSystem && window->system) window->system->Maximize();
    PlaceAt(handle, from, StateChangeFlags(showing, true));
  }
  if (ActiveWindow() != handle) ActivateWindow(handle);
}

// SetWindowPos's reading of a requested placement: no negative sizes, the current size and
// position where the flags keep them, and the flags of what changes nothing dropped. Done before
// WM_WINDOWPOSCHANGING and again on what the procedure left.
void Normalize(const Window& window, WindowPos& pos) {
  if (pos.cx < 0) pos.cx = 0;
  if (pos.cy < 0) pos.cy = 0;
  if (pos.flags & kSwpNoSize) {
    pos.cx = window.ClientWidth();
    pos.cy = window.ClientHeight();
  }
  if (pos.flags & kSwpNoMove) {
    pos.x = window.rect.left;
    pos.y = window.rect.top;
  }
  if ((pos.flags & kSwpShowWindow) && window.visible) pos.flags &= ~kSwpShowWindow;
  if ((pos.flags & kSwpHideWindow) && !window.visible) pos.flags &= ~kSwpHideWindow;
  if (pos.cx == window.ClientWidth() && pos.cy == window.ClientHeight()) pos.flags |= kSwpNoSize;
  if (pos.x == window.rect.left && pos.y == window.rect.top) pos.flags |= kSwpNoMove;
}

// Takes the placement the procedure agreed to: the cached state, the window system, the
// invalid client area. Says in the flags whether the client area moved or changed size.
void CommitPlacement(Window& window, WindowPos& pos) {
  const RECT old = window.rect;
  const RECT next = MakeRect(pos.x, pos.y, pos.cx, pos.cy);
  const bool clientSized = (next.right - next.left) != (old.right - old.left) ||
                           (next.bottom - next.top) != (old.bottom - old.top);
  window.rect = next;
  if (pos.flags & kSwpShowWindow) window.visible = true;
  if (pos.flags & kSwpHideWindow) window.visible = false;
  ApplyToWindowSystem(window);
  if (!window.visible || window.iconic) {
    window.paintPending = false;
  } else if ((pos.flags & kSwpShowWindow) || clientSized) {
    window.paintPending = true;
  }
  if (!clientSized) pos.flags |= kSwpNoClientSize;
  if (next.left == old.left && next.top == old.top) pos.flags |= kSwpNoClientMove;
}

}  // namespace

void SetWindowPlacement(HWND handle, int x, int y, int width, int height, UINT flags) {
  Window* window = LookUpWindow(handle);
  if (window == nullptr) return;
  WindowPos pos = {handle, nullptr, x, y, width, height, flags};
  Normalize(*window, pos);
  window = SendAndLookUp(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (window == nullptr) return;
  // The procedure may have changed the position, the size or the flags.
  Normalize(*window, pos);
  if (!(pos.flags & kSwpNoSize) || (pos.flags & kSwpFrameChanged)) {
    // There is no non-client area to take off: whatever the procedure answers, the client area
    // is the whole window.
    const RECT next = MakeRect(pos.x, pos.y, pos.cx, pos.cy);
    NcCalcSizeParams params = {{next, window->rect, window->rect}, &pos};
    window = SendAndLookUp(handle, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    if (window == nullptr) return;
  }
  CommitPlacement(*window, pos);
  if ((pos.flags & kSwpShowWindow) && !(pos.flags & kSwpNoActivate)) {
    ActivateWindow(handle);
    if (LookUpWindow(handle) == nullptr) return;
  }
  SendToWindow(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

void WindowSystemMoved(HWND handle, int x, int y) {
  const Window* window = LookUpWindow(handle);
  if (window == nullptr || window->iconic) return;
  SetWindowPlacement(handle, x, y, 0, 0, kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
}

void WindowSystemResized(HWND handle, int width, int height) {
  Window* window = LookUpWindow(handle);
  if (window == nullptr) return;
  if (window->iconic) {
    // Comes back with the window when it is restored.
    window->restoredRect.right = window->restoredRect.left + width;
    window->restoredRect.bottom = window->restoredRect.top + height;
    return;
  }
  SetWindowPlacement(handle, 0, 0, width, height, kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
}

void WindowSystemMinimized(HWND window) {
  Minimize(window, false, false);
}

void WindowSystemMaximized(HWND window) {
  Maximize(window, false);
}

void WindowSystemRestored(HWND handle) {
  const Window* window = LookUpWindow(handle);
  if (window != nullptr && (window->iconic || window->maximized)) Restore(handle, false);
}

}  // namespace winport::win32

using namespace winport::win32;

namespace {

void Hide(HWND handle) {
  SendToWindow(handle, WM_SHOWWINDOW, FALSE, 0);
  SetWindowPlacement(handle, 0, 0, 0, 0,
                     kSwpHideWindow | kSwpNoSize | kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
  DeactivateWindow(handle);
}

// Shows the window as it is: a minimised one stays minimised.
void ShowAsItIs(HWND handle, bool wasVisible) {
  if (!wasVisible) {
    SendToWindow(handle, WM_SHOWWINDOW, TRUE, 0);
    SetWindowPlacement(handle, 0, 0, 0, 0, kSwpShowWindow | kSwpNoSize | kSwpNoMove);
  } else if (ActiveWindow() != handle) {
    ActivateWindow(handle);
  }
}

// The size messages Windows holds back from overlapped windows until they are first shown.
void SendDeferredSizeMessages(HWND handle) {
  Window* window = LookUpWindow(handle);
  if (window == nullptr || !window->needsSizeMessages || !window->visible) return;
  window->needsSizeMessages = false;
  SendSizeMessages(handle);
}

}  // namespace

BOOL WINAPI ShowWindow(HWND handle, int command) {
  return OrOutOfMemory<BOOL>(FALSE, [&]() -> BOOL {
    const Window* window = LookUpWindow(handle);
    if (window == nullptr) {
      SetLastError(kErrorInvalidWindowHandle);
      return FALSE;
    }
    const bool wasVisible = window->visible;
    const bool placedByState = window->iconic || window->maximized;
    switch (command) {
      case SW_HIDE:
        if (wasVisible) Hide(handle);
        return wasVisible ? TRUE : FALSE;
      case SW_SHOWNORMAL:
      case SW_SHOWDEFAULT:
      case SW_RESTORE:
        if (placedByState) {
          Restore(handle, true);
        } else {
          ShowAsItIs(handle, wasVisible);
        }
        break;
      case SW_SHOW:
        ShowAsItIs(handle, wasVisible);
        break;
      case SW_MINIMIZE:
        Minimize(handle, false, true);
        break;
      case SW_SHOWMINIMIZED:
        Minimize(handle, true, true);
        if (ActiveWindow() != handle) ActivateWindow(handle);
        break;
      case SW_SHOWMAXIMIZED:
        Maximize(handle, true);
        break;
      default:
        SetLastError(kErrorInvalidParameter);
        return FALSE;
    }
    SendDeferredSizeMessages(handle);
    return wasVisible ? TRUE : FALSE;
  });
}

BOOL WINAPI MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
  return OrOutOfMemory<BOOL>(FALSE, [&]() -> BOOL {
    Window* window = LookUpWindow(handle);
    if (window == nullptr) {
      SetLastError(kErrorInvalidWindowHandle);
      return FALSE;
    }
    if (window->iconic) {
      // A minimised window moves where it will be restored to.
      window->restoredRect = RECT{x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
      return TRUE;
    }
    // Without repaint Windows leaves the client area as it was; there is nothing cached here
    // to leave, so only the WM_PAINT that a resize would bring is held back.
    const bool wasPending = window->paintPending;
    SetWindowPlacement(handle, x, y, width, height, kSwpNoZOrder | kSwpNoActivate);
    window = LookUpWindow(handle);
    if (window != nullptr && !repaint) window->paintPending = wasPending;
    return TRUE;
  });
}
