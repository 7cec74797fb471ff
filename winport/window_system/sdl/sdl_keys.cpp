// SDL's key codes as Windows' virtual keys.
#include <SDL.h>

#include "sdl_window_system.h"
#include "window_system/virtual_keys.h"

namespace winport::window_system {

// Letters, digits, F-keys and keypad 1 to 9 are converted by offset within runs of consecutive SDL
// codes; the switch takes the rest one by one. Letters go from SDL's lower-case codes to the
// upper-case values Windows uses: SDLK_c is 'A' + 2, 'C'. Left and right Shift, Ctrl and Alt each
// collapse into one virtual key, so for Ctrl and Alt the side survives only through IsExtendedKey.
WPARAM VirtualKeyFor(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<WPARAM>(VK_F1 + (key - SDLK_F1));
  // F13 does not follow F12 in SDL's codes, so it needs a range of its own; SDLK_F15 gives VK_F1 +
  // 12 + 2, which is VK_F15.
  if (key >= SDLK_F13 && key <= SDLK_F24) return static_cast<WPARAM>(VK_F1 + 12 + (key - SDLK_F13));
  // SDL numbers keypad 0 after keypad 9, so this run starts at 1 and the switch handles 0.
  // SDLK_KP_5 gives kVkNumpad0 + 1 + 4.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return win32::kVkNumpad0 + 1 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_CLEAR:
      return win32::kVkClear;
    case SDLK_RETURN:
      return VK_RETURN;
    // Same virtual key as the main Return; IsExtendedKey tells the two apart.
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_PAUSE:
      return win32::kVkPause;
    case SDLK_CAPSLOCK:
      return win32::kVkCapital;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return win32::kVkPrior;
    case SDLK_PAGEDOWN:
      return win32::kVkNext;
    case SDLK_END:
      return win32::kVkEnd;
    case SDLK_HOME:
      return win32::kVkHome;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_PRINTSCREEN:
      return win32::kVkSnapshot;
    case SDLK_INSERT:
      return win32::kVkInsert;
    case SDLK_DELETE:
      return win32::kVkDelete;
    case SDLK_LGUI:
      return win32::kVkLWin;
    case SDLK_RGUI:
      return win32::kVkRWin;
    case SDLK_APPLICATION:
      return win32::kVkApps;
    case SDLK_KP_0:
      return win32::kVkNumpad0;
    case SDLK_KP_MULTIPLY:
      return win32::kVkMultiply;
    case SDLK_KP_PLUS:
      return win32::kVkAdd;
    case SDLK_KP_MINUS:
      return win32::kVkSubtract;
    case SDLK_KP_PERIOD:
      return win32::kVkDecimal;
    case SDLK_KP_DIVIDE:
      return win32::kVkDivide;
    case SDLK_NUMLOCKCLEAR:
      return win32::kVkNumLock;
    case SDLK_SCROLLLOCK:
      return win32::kVkScroll;
    // SDL's punctuation codes are characters, so these match what the layout puts on the key, not
    // its position. A code such as SDLK_COLON has no case and yields 0.
    case SDLK_SEMICOLON:
      return win32::kVkOem1;
    case SDLK_EQUALS:
      return win32::kVkOemPlus;
    case SDLK_COMMA:
      return win32::kVkOemComma;
    case SDLK_MINUS:
      return win32::kVkOemMinus;
    case SDLK_PERIOD:
      return win32::kVkOemPeriod;
    case SDLK_SLASH:
      return win32::kVkOem2;
    case SDLK_BACKQUOTE:
      return win32::kVkOem3;
    case SDLK_LEFTBRACKET:
      return win32::kVkOem4;
    case SDLK_BACKSLASH:
      return win32::kVkOem5;
    case SDLK_RIGHTBRACKET:
      return win32::kVkOem6;
    case SDLK_QUOTE:
      return win32::kVkOem7;
    default:
      // No virtual key has the value 0, so it marks a key without a counterpart.
      return 0;
  }
}

// Right Shift is absent because Windows does not flag it as extended.
bool IsExtendedKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_LEFT:
    case SDLK_UP:
    case SDLK_RIGHT:
    case SDLK_DOWN:
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_PRINTSCREEN:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_APPLICATION:
      return true;
    default:
      return false;
  }
}

// Each KMOD mask for Shift, Ctrl and Alt covers both sides, so either key sets the one bit; other
// SDL modifiers, such as Num Lock, are dropped.
std::uint16_t KeyModifiersOf(Uint16 sdlModifiers) {
  std::uint16_t modifiers = 0;
  if (sdlModifiers & KMOD_SHIFT) modifiers |= win32::kModShift;
  if (sdlModifiers & KMOD_CTRL) modifiers |= win32::kModControl;
  if (sdlModifiers & KMOD_ALT) modifiers |= win32::kModAlt;
  if (sdlModifiers & KMOD_CAPS) modifiers |= win32::kModCapsLock;
  return modifiers;
}

}  // namespace winport::window_system
