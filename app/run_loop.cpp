#include <cstdint>

#include "application.h"

void Application::Run() {
  DWORD last = GetTickCount();
  for (;;) {
    DWORD now = GetTickCount();

    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }

    // Unsigned subtraction stays right across the 32-bit wrap of the tick count.
    const auto ticks = static_cast<std::int32_t>(static_cast<std::uint32_t>(now - last));
    const auto elapsedSeconds = static_cast<float>(static_cast<double>(ticks) / 1000.0);
    Render(elapsedSeconds);

    last = now;
  }
}
