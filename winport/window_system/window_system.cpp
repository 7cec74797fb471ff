// Which window system this process uses.
#include "window_system.h"

#include <cstdio>
#include <cstring>

#include "settings/settings.h"

namespace winport::window_system {

// Picks the backend inside a static local's initializer, which C++ runs once even when threads
// race to the first call, so later changes to the setting have no effect and the warning for an
// unknown value prints at most once.
WindowSystem& TheWindowSystem() {
  static WindowSystem& chosen = []() -> WindowSystem& {
    const char* value = ReadSetting("WINDOW_SYSTEM");
    // Null must be tested first, since the other tests read through the pointer. The match is
    // exact: "SDL" in capitals falls through to the warning.
    if (value == nullptr || *value == '\0' || std::strcmp(value, "sdl") == 0) {
      return SdlWindowSystem();
    }
    if (std::strcmp(value, "headless") == 0) return HeadlessWindowSystem();
    std::fprintf(stderr, "winport: %s takes sdl or headless, not %s; using sdl\n",
                 SettingVariable("WINDOW_SYSTEM"), QuotedValue(value).c_str());
    return SdlWindowSystem();
  }();
  return chosen;
}

}  // namespace winport::window_system
