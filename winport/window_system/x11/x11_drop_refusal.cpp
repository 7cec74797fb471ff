#include "x11_drop_refusal.h"

#include <algorithm>
#include <array>

// Last: Xlibint.h (for XESetWireToEvent, the documented way to filter events as they are read)
// defines min and max as macros.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace winport::window_system {
namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// SDL's one connection; the converter runs inside Xlib while it reads events, where no request
// can be made, so the atoms are taken before.
Display* refusing = nullptr;
WireToEvent previous = nullptr;
std::array<Atom, 6> dropAtoms = {};

Bool DropsRefused(Display* display, XEvent* event, xEvent* wire) {
  const Bool keep = previous(display, event, wire);
  if (keep && display == refusing && event->type == ClientMessage &&
      std::find(dropAtoms.begin(), dropAtoms.end(), event->xclient.message_type) !=
          dropAtoms.end()) {
    return False;  // not queued
  }
  return keep;
}

}  // namespace

void RefuseX11Drops(Display* display) {
  if (refusing != nullptr) return;
  const char* names[] = {"XdndEnter", "XdndPosition", "XdndStatus",
                         "XdndLeave", "XdndDrop",     "XdndFinished"};
  for (std::size_t i = 0; i < dropAtoms.size(); ++i) {
    dropAtoms[i] = XInternAtom(display, names[i], False);
  }
  refusing = display;
  previous = XESetWireToEvent(display, ClientMessage, DropsRefused);
}

}  // namespace winport::window_system
