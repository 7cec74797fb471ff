// SDL's events as the window system's upcalls (window_system.h) and input messages.
#include <SDL.h>

#include <cstdint>

#include "activation.h"
#include "message_queue.h"
#include "sdl_window_system.h"
#include "wayland_session.h"
#include "x11_window_loss.h"

namespace winport::win32 {
namespace {

// Extra mouse key states in wParam, beyond the header's button bits.
constexpr WPARAM kMkShift = 0x0004;
constexpr WPARAM kMkControl = 0x0008;
constexpr int kWheelDelta = 120;

POINT cursor = {0, 0};
Uint32 mouseButtons = 0;  // SDL_BUTTON masks, as of the last event taken

// Pushed by QueuePlacementReport, so that it is taken in order with SDL's own events.
Uint32 placementReportEvent = 0;

// Modifiers as of now, for events that carry none.
std::uint16_t CurrentModifiers() {
  return KeyModifiersOf(static_cast<Uint16>(SDL_GetModState()));
}

HWND HandleForSdlId(Uint32 id) {
  const SdlWindow* window = SdlWindow::FromId(id);
  return window != nullptr ? window->handle() : nullptr;
}

WPARAM MouseKeyState(Uint32 buttons, std::uint16_t modifiers) {
  WPARAM state = 0;
  if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
  if (modifiers & kModShift) state |= kMkShift;
  if (modifiers & kModControl) state |= kMkControl;
  return state;
}

// The pointer in screen coordinates, from a position in the window's client area.
void TrackCursor(Uint32 windowId, int x, int y) {
  const SdlWindow* window = SdlWindow::FromId(windowId);
  if (window == nullptr) return;
  const POINT origin = window->Origin();
  cursor = POINT{origin.x + x, origin.y + y};
}

void ReportPlacement(SdlWindow& window) {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowPosition(window.sdl(), &x, &y);
  SDL_GetWindowSize(window.sdl(), &width, &height);
  const HWND handle = window.handle();
  // The upcalls may destroy the window: the size is taken before either is made.
  const bool moved = window.TakeMove(x, y);
  const bool resized = window.TakeResize(width, height);
  if (resized) WindowSystemResized(handle, width, height);
  if (moved) WindowSystemMoved(handle, x, y);
}

void TakeWindowEvent(const SDL_WindowEvent& event) {
  SdlWindow* window = SdlWindow::FromId(event.windowID);
  if (window == nullptr) return;  // a window destroyed since, or not ours
  const HWND handle = window->handle();
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      WindowSystemCloseRequested(handle);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (window->TakeResize(event.data1, event.data2)) {
        WindowSystemResized(handle, event.data1, event.data2);
      }
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (window->TakeMove(event.data1, event.data2)) {
        WindowSystemMoved(handle, event.data1, event.data2);
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      WindowSystemMinimized(handle);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      WindowSystemMaximized(handle);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      WindowSystemRestored(handle);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      WindowSystemExposed(handle);
      break;
    default:
      // Shown/hidden: visibility is what ShowWindow made it (a minimised window stays visible).
      // Focus: see activation.h. Enter/leave: no WM_MOUSELEAVE without TrackMouseEvent.
      break;
  }
}

void TakeKeyEvent(const SDL_KeyboardEvent& event) {
  HWND handle = HandleForSdlId(event.windowID);
  if (handle == nullptr) handle = FocusWindow();
  if (handle == nullptr) return;
  const WPARAM virtualKey = VirtualKeyFor(event.keysym.sym);
  if (virtualKey == 0) return;
  WindowSystemKey(handle, virtualKey, event.type == SDL_KEYDOWN, event.repeat != 0,
                  IsExtendedKey(event.keysym.sym), KeyModifiersOf(event.keysym.mod));
}

void TakeMotionEvent(const SDL_MouseMotionEvent& event) {
  const HWND handle = HandleForSdlId(event.windowID);
  if (handle == nullptr) return;
  TrackCursor(event.windowID, event.x, event.y);
  mouseButtons = event.state;
  const std::uint16_t modifiers = CurrentModifiers();
  const WPARAM wParam = MouseKeyState(mouseButtons, modifiers);
  const LPARAM lParam = MAKELPARAM(event.x, event.y);
  if (MSG* last = LastQueuedMouseMove(handle)) {
    last->wParam = wParam;
    last->lParam = lParam;
    last->pt = cursor;
    return;
  }
  QueueInputMessage(handle, WM_MOUSEMOVE, wParam, lParam, modifiers);
}

void TakeButtonEvent(const SDL_MouseButtonEvent& event) {
  const HWND handle = HandleForSdlId(event.windowID);
  if (handle == nullptr) return;
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  UINT message = 0;
  switch (event.button) {
    case SDL_BUTTON_LEFT:
      message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      break;
    case SDL_BUTTON_RIGHT:
      message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      break;
    case SDL_BUTTON_MIDDLE:
      message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      break;
    default:
      return;  // extra buttons: no WM_XBUTTON* in this subset
  }
  TrackCursor(event.windowID, event.x, event.y);
  if (down) {
    mouseButtons |= SDL_BUTTON(event.button);
  } else {
    mouseButtons &= ~SDL_BUTTON(event.button);
  }
  const std::uint16_t modifiers = CurrentModifiers();
  QueueInputMessage(handle, message, MouseKeyState(mouseButtons, modifiers),
                    MAKELPARAM(event.x, event.y), modifiers);
}

void TakeWheelEvent(const SDL_MouseWheelEvent& event) {
  const HWND handle = HandleForSdlId(event.windowID);
  if (handle == nullptr || event.y == 0) return;
  int delta = event.y * kWheelDelta;
  if (event.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
  const std::uint16_t modifiers = CurrentModifiers();
  // WM_MOUSEWHEEL carries the pointer in screen coordinates.
  const WPARAM wParam =
      static_cast<WPARAM>(static_cast<DWORD>(MouseKeyState(mouseButtons, modifiers) & 0xffff) |
                          (static_cast<DWORD>(static_cast<WORD>(delta)) << 16));
  QueueInputMessage(handle, WM_MOUSEWHEEL, wParam, MAKELPARAM(cursor.x, cursor.y), modifiers);
}

void TakeEvent(const SDL_Event& event) {
  if (event.type == placementReportEvent && placementReportEvent != 0) {
    if (SdlWindow* window = SdlWindow::FromId(event.user.windowID)) ReportPlacement(*window);
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      // From SIGINT and SIGTERM here (the last-window-close variant is switched off in
      // sdl_video.cpp), or from SDL's Wayland driver when the compositor has gone.
      EndIfWaylandConnectionLost();
      WindowSystemQuitRequested();
      break;
    case SDL_WINDOWEVENT:
      TakeWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TakeKeyEvent(event.key);
      break;
    case SDL_MOUSEMOTION:
      TakeMotionEvent(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TakeButtonEvent(event.button);
      break;
    case SDL_MOUSEWHEEL:
      TakeWheelEvent(event.wheel);
      break;
    case SDL_SYSWMEVENT:
      if (const SdlWindow* window = SdlWindow::FromId(X11WindowDestroyed(event.syswm.msg))) {
        WindowSystemDestroyed(window->handle());
      } else if (const SdlWindow* parent = SdlWindow::FromId(X11ChildExposed(event.syswm.msg))) {
        WindowSystemExposed(parent->handle());
      }
      break;
    default:
      break;
  }
}

}  // namespace

void QueuePlacementReport(const SdlWindow& window) {
  if (placementReportEvent == 0) placementReportEvent = SDL_RegisterEvents(1);
  if (placementReportEvent == static_cast<Uint32>(-1)) return;
  SDL_Event event = {};
  event.type = placementReportEvent;
  event.user.windowID = SDL_GetWindowID(window.sdl());
  SDL_PushEvent(&event);
}

void PumpSdlEvents() {
  if (!SdlVideoRunning()) return;
  SDL_PumpEvents();
  // Events are taken in batches into a local array: a procedure called while one is handled may
  // pump again (PeekMessageA from WM_SIZE), and each pump then takes its own share in order.
  constexpr int kBatch = 32;
  SDL_Event events[kBatch];
  int count;
  do {
    count = SDL_PeepEvents(events, kBatch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < count; ++i) TakeEvent(events[i]);
  } while (count == kBatch);
}

POINT SdlCursorPosition() {
  return cursor;
}

}  // namespace winport::win32
