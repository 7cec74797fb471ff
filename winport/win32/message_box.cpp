// MessageBoxA: the window system's modal message box with the caption, the text and one OK
// button. Without a display to show it on, the message goes to standard error instead, so it is
// never lost.
#include <windows.h>

#include <cstdio>

#include "errors.h"
#include "window_registry.h"
#include "window_system/window_system.h"

using namespace winport::win32;

namespace {

// The button part of uType; only MB_OK (0) exists in this subset.
constexpr UINT kButtonMask = 0x0000000F;

}  // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return OrOutOfMemory<int>(0, [&]() -> int {
    if ((type & kButtonMask) != MB_OK) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
    if (text == nullptr) text = "";
    if (caption == nullptr) caption = "Error";  // Windows' caption for a NULL one

    const Window* window = LookUpWindow(owner);
    if (!winport::window_system::TheWindowSystem().ShowMessageBox(
            window != nullptr ? window->system.get() : nullptr, caption, text)) {
      std::fprintf(stderr, "%s: %s\n", caption, text);
      std::fflush(stderr);
    }
    // Closing the box any other way than with its button still means OK: it is the only answer.
    return IDOK;
  });
}
