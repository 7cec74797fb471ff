#include "x11_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace winport::window_system {
namespace {

// The window that `owner`'s _NET_SUPPORTING_WM_CHECK names, or 0.
::Window SupportingWindow(Display* display, ::Window owner, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_WINDOW && format == 32 && count == 1) {
      named = *reinterpret_cast<::Window*>(data);
    }
  }
  if (data != nullptr) XFree(data);
  return named;
}

}  // namespace

bool X11WindowManagerRunning(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // The named window is not asked in turn: a window manager that died leaves the property behind,
  // and asking its gone window would be an X error, which Xlib's default handler ends the program
  // for.
  return SupportingWindow(display, DefaultRootWindow(display), check) != 0;
}

}  // namespace winport::window_system
