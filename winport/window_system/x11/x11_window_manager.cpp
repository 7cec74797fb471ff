#include "x11_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "x11_errors.h"

namespace winport::window_system {
namespace {

// The window that `owner`'s _NET_SUPPORTING_WM_CHECK names, or 0 (also when the request failed:
// XGetWindowProperty answers BadRequest's code then, not Success).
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

void IgnoreError(void*, const XErrorEvent&) {}

}  // namespace

bool X11WindowManagerRunning(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const ::Window named = SupportingWindow(display, DefaultRootWindow(display), check);
  if (named == 0) return false;
  // The named window may be gone (its window manager killed): asking it is then a BadWindow, which
  // is the answer here and no fault, so the request is made with an error sink of its own. Errors
  // of earlier requests are taken first, by the process's policy.
  XSync(display, False);
  AddX11ErrorSink(display, IgnoreError, nullptr);
  const ::Window itself = SupportingWindow(display, named, check);
  RemoveX11ErrorSink(display);
  return itself == named;
}

}  // namespace winport::window_system
