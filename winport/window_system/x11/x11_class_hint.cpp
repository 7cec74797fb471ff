#include "x11_class_hint.h"

#include <X11/Xutil.h>

#include <string>

namespace winport::window_system {

void SetX11ClassHint(Display* display, ::Window window, const char* name) {
  std::string value = name;
  XClassHint hint;
  hint.res_name = value.data();
  hint.res_class = value.data();
  // A request like any other: it reaches the server before the map request that showing sends.
  XSetClassHint(display, window, &hint);
}

}  // namespace winport::window_system
