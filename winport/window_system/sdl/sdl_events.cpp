// SDL's events as the window system's upcalls (window_system.h) and input messages.
#include <SDL.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>

#include "sdl_window_system.h"
#include "signal_watch.h"
#include "wayland/wayland_session.h"
#include "x11/x11_window_loss.h"
#include "x11/x11_window_state.h"

namespace winport::window_system {
namespace {

constexpr int kWheelDelta = 120;

POINT cursor = {0, 0};
Uint32 mouseButtons = 0;  // SDL_BUTTON masks, as of the last event taken

// Pushed by QueuePlacementReport, so that it is taken in order with SDL's own events.
Uint32 placementReportEvent = 0;

// SDL's X11 connection, once a window has been made on it; nullptr on Wayland.
Display* sdlDisplay = nullptr;
// SDL's pump costs four system calls on X11 (three reads that find nothing, a poll) and a few on
// Wayland, which a program presenting every frame would pay each frame. It runs once a
// millisecond, which no one waiting for a message notices, and at once when SDL's Xlib queue
// holds an event already (read ahead during one of SDL's own calls).
constexpr auto kPumpEvery = std::chrono::milliseconds(1);
std::chrono::steady_clock::time_point lastPump;

bool PumpDue() {
  if (sdlDisplay != nullptr && XQLength(sdlDisplay) > 0) return true;
  return std::chrono::steady_clock::now() - lastPump >= kPumpEvery;
}

// Modifiers as of now, for events that carry none.
std::uint16_t CurrentModifiers() {
  return KeyModifiersOf(static_cast<Uint16>(SDL_GetModState()));
}

HWND HandleForSdlId(Uint32 id) {
  const SdlWindow* window = SdlWindow::FromId(id);
  return window != nullptr ? window->handle() : nullptr;
}

std::uint8_t ButtonsOf(Uint32 sdlButtons) {
  std::uint8_t buttons = 0;
  if (sdlButtons & SDL_BUTTON_LMASK) buttons |= win32::kMouseLeft;
  if (sdlButtons & SDL_BUTTON_RMASK) buttons |= win32::kMouseRight;
  if (sdlButtons & SDL_BUTTON_MMASK) buttons |= win32::kMouseMiddle;
  return buttons;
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
  if (resized) win32::WindowSystemResized(handle, width, height);
  if (moved) win32::WindowSystemMoved(handle, x, y);
}

void TakeWindowEvent(const SDL_WindowEvent& event) {
  SdlWindow* window = SdlWindow::FromId(event.windowID);
  if (window == nullptr) return;  // a window destroyed since, or not ours
  const HWND handle = window->handle();
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      win32::WindowSystemCloseRequested(handle);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (window->TakeResize(event.data1, event.data2)) {
        win32::WindowSystemResized(handle, event.data1, event.data2);
      }
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (window->TakeMove(event.data1, event.data2)) {
        win32::WindowSystemMoved(handle, event.data1, event.data2);
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      win32::WindowSystemMinimized(handle);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      win32::WindowSystemMaximized(handle);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      win32::WindowSystemRestored(handle);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      win32::WindowSystemExposed(handle);
      break;
    default:
      // Shown/hidden: visibility is what ShowWindow made it (a minimised window stays visible).
      // Focus: see activation.h. Enter/leave: no WM_MOUSELEAVE without TrackMouseEvent.
      break;
  }
}

void TakeKeyEvent(const SDL_KeyboardEvent& event) {
  // No window of ours named: the Win32 side gives the key to the window with the focus.
  const HWND handle = HandleForSdlId(event.windowID);
  const WPARAM virtualKey = VirtualKeyFor(event.keysym.sym);
  if (virtualKey == 0) return;
  win32::WindowSystemKey(handle, virtualKey, event.type == SDL_KEYDOWN, event.repeat != 0,
                         IsExtendedKey(event.keysym.sym), KeyModifiersOf(event.keysym.mod));
}

void TakeMotionEvent(const SDL_MouseMotionEvent& event) {
  const HWND handle = HandleForSdlId(event.windowID);
  if (handle == nullptr) return;
  TrackCursor(event.windowID, event.x, event.y);
  mouseButtons = event.state;
  win32::WindowSystemMouseMoved(handle, event.x, event.y, ButtonsOf(mouseButtons),
                                CurrentModifiers());
}

void TakeButtonEvent(const SDL_MouseButtonEvent& event) {
  const HWND handle = HandleForSdlId(event.windowID);
  if (handle == nullptr) return;
  win32::MouseButton button;
  switch (event.button) {
    case SDL_BUTTON_LEFT:
      button = win32::kMouseLeft;
      break;
    case SDL_BUTTON_RIGHT:
      button = win32::kMouseRight;
      break;
    case SDL_BUTTON_MIDDLE:
      button = win32::kMouseMiddle;
      break;
    default:
      return;  // extra buttons: no WM_XBUTTON* in this subset
  }
  TrackCursor(event.windowID, event.x, event.y);
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  if (down) {
    mouseButtons |= SDL_BUTTON(event.button);
  } else {
    mouseButtons &= ~SDL_BUTTON(event.button);
  }
  win32::WindowSystemMouseButton(handle, button, down, event.x, event.y, ButtonsOf(mouseButtons),
                                 CurrentModifiers());
}

void TakeWheelEvent(const SDL_MouseWheelEvent& event) {
  const HWND handle = HandleForSdlId(event.windowID);
  if (handle == nullptr || event.y == 0) return;
  int delta = event.y * kWheelDelta;
  if (event.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
  win32::WindowSystemMouseWheel(handle, delta, cursor, ButtonsOf(mouseButtons), CurrentModifiers());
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
      EndingSignalTaken();
      win32::WindowSystemQuitRequested();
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
      if (SdlWindow* window = SdlWindow::FromId(X11WindowDestroyed(event.syswm.msg))) {
        window->MarkGone();
        win32::WindowSystemDestroyed(window->handle());
      } else if (const SdlWindow* parent = SdlWindow::FromId(X11ChildExposed(event.syswm.msg))) {
        win32::WindowSystemExposed(parent->handle());
      } else if (const unsigned long changed = X11StateChanged(event.syswm.msg)) {
        // SDL follows _NET_WM_STATE for minimised and maximised, not for full screen.
        if (SdlWindow* window = SdlWindow::FromX11Window(changed)) window->TakeStateChange();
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

void WatchSdlX11Events(Display* display) {
  sdlDisplay = display;
}

void PumpSdlEvents() {
  if (!SdlVideoRunning()) return;
  EventsPumped();
  if (PumpDue()) {
    WindowSystemCall call;
    SDL_PumpEvents();
    lastPump = std::chrono::steady_clock::now();
  }
  // Events are taken in batches into a local array: a procedure called while one is handled may
  // pump again (PeekMessageA from WM_SIZE), and each pump then takes its own share in order.
  constexpr int kBatch = 32;
  SDL_Event events[kBatch];
  int count;
  do {
    {
      WindowSystemCall call;
      count = SDL_PeepEvents(events, kBatch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    for (int i = 0; i < count; ++i) TakeEvent(events[i]);
  } while (count == kBatch);
}

POINT SdlCursorPosition() {
  return cursor;
}

}  // namespace winport::window_system
