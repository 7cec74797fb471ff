// Keys into messages, as Windows makes them: the upcall WindowSystemKey, and TranslateMessage.
#include <cstdint>

#include "activation.h"
#include "message_queue.h"
#include "window_system/virtual_keys.h"
#include "window_system/window_system.h"

namespace winport::win32 {
namespace {

struct OemKey {
  WPARAM virtualKey;
  char plain;
  char shifted;
};

// US layout, which is what TranslateMessage assumes here.
constexpr OemKey kOemKeys[] = {
    {kVkOem1, ';', ':'},     {kVkOemPlus, '=', '+'},   {kVkOemComma, ',', '<'},
    {kVkOemMinus, '-', '_'}, {kVkOemPeriod, '.', '>'}, {kVkOem2, '/', '?'},
    {kVkOem3, '`', '~'},     {kVkOem4, '[', '{'},      {kVkOem5, '\\', '|'},
    {kVkOem6, ']', '}'},     {kVkOem7, '\'', '"'},
};

constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// The character a key gives, 0 for none.
int CharacterFor(WPARAM virtualKey, std::uint16_t modifiers) {
  const bool shift = (modifiers & kModShift) != 0;
  const bool control = (modifiers & kModControl) != 0;
  const bool caps = (modifiers & kModCapsLock) != 0;
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    if (control) return static_cast<int>(virtualKey - 'A' + 1);
    return static_cast<int>(shift != caps ? virtualKey : virtualKey - 'A' + 'a');
  }
  if (control) return 0;
  if (virtualKey >= '0' && virtualKey <= '9') {
    return shift ? kShiftedDigits[virtualKey - '0'] : static_cast<int>(virtualKey);
  }
  if (virtualKey >= kVkNumpad0 && virtualKey <= kVkNumpad0 + 9) {
    return static_cast<int>('0' + (virtualKey - kVkNumpad0));
  }
  switch (virtualKey) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_BACK:
      return '\b';
    case VK_TAB:
      return '\t';
    case VK_ESCAPE:
      return 0x1B;
    case kVkMultiply:
      return '*';
    case kVkAdd:
      return '+';
    case kVkSubtract:
      return '-';
    case kVkDecimal:
      return '.';
    case kVkDivide:
      return '/';
    default:
      break;
  }
  for (const OemKey& key : kOemKeys) {
    if (key.virtualKey == virtualKey) return shift ? key.shifted : key.plain;
  }
  return 0;
}

}  // namespace

void WindowSystemKey(HWND window, WPARAM virtualKey, bool down, bool repeat, bool extended,
                     std::uint16_t modifiers) {
  if (window == nullptr) window = FocusWindow();
  if (window == nullptr) return;
  // Keys pressed with Alt, and F10, are "system" keys on Windows.
  const bool alt = (modifiers & kModAlt) != 0;
  const bool system = alt || virtualKey == kVkF10;
  const UINT message =
      down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // lParam: repeat count 1; bit 24 extended key; bit 29 Alt held; bit 30 the key was down before;
  // bit 31 released. The scan code (bits 16-23) is left 0: programs here go by virtual keys.
  std::uint32_t lParam = 1;
  if (extended) lParam |= 1u << 24;
  if (alt) lParam |= 1u << 29;
  if (!down || repeat) lParam |= 1u << 30;
  if (!down) lParam |= 1u << 31;
  QueueInputMessage(window, message, virtualKey, static_cast<LPARAM>(static_cast<LONG>(lParam)),
                    modifiers);
}

}  // namespace winport::win32

using namespace winport::win32;

BOOL WINAPI TranslateMessage(const MSG* message) {
  if (message == nullptr) return FALSE;
  UINT charMessage = 0;
  switch (message->message) {
    case WM_KEYDOWN:
      charMessage = WM_CHAR;
      break;
    case WM_SYSKEYDOWN:
      charMessage = WM_SYSCHAR;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return TRUE;  // key messages count as translated whether or not they give a character
    default:
      return FALSE;
  }
  // The key state is the one as of the key message retrieved last, as on Windows.
  const int character = CharacterFor(message->wParam, RetrievedKeyModifiers());
  if (character != 0) {
    PostMessageA(message->hwnd, charMessage, static_cast<WPARAM>(character), message->lParam);
  }
  return TRUE;
}
