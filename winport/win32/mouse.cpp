// Mouse input into messages, as Windows makes them: the window system reports the pointer and its
// buttons (window_system.h), and the messages, their key-state words and the coalescing of moves
// are made here.
#include <windows.h>

#include <cstdint>

#include "message_queue.h"
#include "window_system/window_system.h"

namespace winport::win32 {
namespace {

// Extra mouse key states in wParam, beyond the header's button bits.
constexpr WPARAM kMkShift = 0x0004;
constexpr WPARAM kMkControl = 0x0008;

WPARAM MouseKeyState(std::uint8_t buttons, std::uint16_t modifiers) {
  WPARAM state = 0;
  if (buttons & kMouseLeft) state |= MK_LBUTTON;
  if (buttons & kMouseRight) state |= MK_RBUTTON;
  if (buttons & kMouseMiddle) state |= MK_MBUTTON;
  if (modifiers & kModShift) state |= kMkShift;
  if (modifiers & kModControl) state |= kMkControl;
  return state;
}

}  // namespace

void WindowSystemMouseMoved(HWND window, int x, int y, std::uint8_t buttons,
                            std::uint16_t modifiers) {
  const WPARAM wParam = MouseKeyState(buttons, modifiers);
  const LPARAM lParam = MAKELPARAM(x, y);
  // Windows coalesces moves: a newer one replaces the last one still queued.
  if (MSG* last = LastQueuedMouseMove(window)) {
    last->wParam = wParam;
    last->lParam = lParam;
    last->pt = winport::window_system::TheWindowSystem().CursorPosition();
    return;
  }
  QueueInputMessage(window, WM_MOUSEMOVE, wParam, lParam, modifiers);
}

void WindowSystemMouseButton(HWND window, MouseButton button, bool down, int x, int y,
                             std::uint8_t buttons, std::uint16_t modifiers) {
  UINT message = 0;
  switch (button) {
    case kMouseLeft:
      message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      break;
    case kMouseRight:
      message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      break;
    case kMouseMiddle:
      message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      break;
  }
  if (message == 0) return;
  QueueInputMessage(window, message, MouseKeyState(buttons, modifiers), MAKELPARAM(x, y),
                    modifiers);
}

void WindowSystemMouseWheel(HWND window, int delta, POINT screen, std::uint8_t buttons,
                            std::uint16_t modifiers) {
  // WM_MOUSEWHEEL carries the pointer in screen coordinates.
  const WPARAM wParam =
      static_cast<WPARAM>(static_cast<DWORD>(MouseKeyState(buttons, modifiers) & 0xffff) |
                          (static_cast<DWORD>(static_cast<WORD>(delta)) << 16));
  QueueInputMessage(window, WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.x, screen.y), modifiers);
}

}  // namespace winport::win32
