/*
 * Reads and changes what the X server and window manager keep about a window, through properties,
 * client messages and plain Xlib requests. Full screen has two write paths, a message that a
 * window manager acts on and a direct property write, and both are judged by the same read of the
 * atom list. No state is kept here between calls, so each answer comes from the server at that
 * moment. Requests that need no reply end in a flush, since Xlib would otherwise hold them in its
 * output buffer.
 */
#include "x11_window_state.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <vector>

namespace winport::window_system {
namespace {

// EWMH's action codes for the first data field of a _NET_WM_STATE message.
constexpr long kRemove = 0;
constexpr long kAdd = 1;

// _NET_WM_STATE's atoms, empty when it has none.
std::vector<Atom> StateAtoms(Display* display, ::Window window) {
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  std::vector<Atom> atoms;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 64 atoms are read. Xlib hands format 32 data over
  // as C longs, even where those have 64 bits, which is why the cast to Atom fits.
  if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == XA_ATOM && format == 32) {
    const auto* values = reinterpret_cast<const Atom*>(data);
    atoms.assign(values, values + count);
  }
  // Xlib can allocate data even when the type or format does not match, so it is freed outside the
  // check.
  if (data != nullptr) XFree(data);
  return atoms;
}

bool Holds(const std::vector<Atom>& atoms, Atom atom) {
  for (const Atom held : atoms) {
    if (held == atom) return true;
  }
  return false;
}

}  // namespace

bool X11FullScreen(Display* display, ::Window window) {
  return Holds(StateAtoms(display, window),
               XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
}

bool RequestX11FullScreen(Display* display, ::Window window, bool on) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = on ? kAdd : kRemove;
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
  event.xclient.data.l[3] = 1;  // from a normal application
  // EWMH wants the message sent to the root with both substructure masks: a window manager selects
  // these there, so it receives the event.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &event);
  XFlush(display);
  // The window manager's answer is its own change of the property; a window manager that refuses
  // says nothing, so the wait has a bound. The events that come meanwhile stay queued for SDL.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // A window already in the wanted state returns true without waiting. Otherwise each pass reads
  // the property anew, and poll only paces the loop: it ends on incoming data or after 5 ms, and
  // its result does not matter.
  while (X11FullScreen(display, window) != on) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 5);
  }
  return true;
}

void WriteX11FullScreen(Display* display, ::Window window, bool on) {
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  std::vector<Atom> atoms = StateAtoms(display, window);
  // Erasing first keeps the atom from being listed twice: {A, F} with `on` becomes {A}, then {A,
  // F} again; with `on` false it stays {A}.
  std::erase(atoms, fullScreen);
  if (on) atoms.push_back(fullScreen);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.data()),
                  static_cast<int>(atoms.size()));
  XFlush(display);
}

unsigned long X11StateChanged(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& event = message->msg.x11.event;
  if (event.type != PropertyNotify) return 0;
  // The deletion of the property counts as a change too; the new state is not in the event and has
  // to be read separately.
  return event.xproperty.atom == XInternAtom(event.xproperty.display, "_NET_WM_STATE", False)
             ? event.xproperty.window
             : 0;
}

bool X11ScreenSize(Display* display, int* width, int* height) {
  ::Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int w = 0;
  unsigned int h = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  // On failure the outputs are left untouched.
  if (XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth) ==
      0)
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

void ClearX11FrameExtents(Display* display, ::Window window) {
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool framed = false;
  if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == XA_CARDINAL && format == 32 && count == 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    framed = values[0] != 0 || values[1] != 0 || values[2] != 0 || values[3] != 0;
  }
  if (data != nullptr) XFree(data);
  // Extents that are missing, malformed or already zero are not written, which avoids a needless
  // PropertyNotify.
  if (!framed) return;
  const long none[4] = {0, 0, 0, 0};
  XChangeProperty(display, window, extents, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(none), 4);
  // Waits until the server has processed the write, so a PropertyNotify selected on this
  // connection is already queued on return.
  XSync(display, False);
}

void RestoreX11Window(Display* display, ::Window window) {
  XMapRaised(display, window);
  XFlush(display);
}

void IconifyX11Window(Display* display, ::Window window) {
  XIconifyWindow(display, window, DefaultScreen(display));
  XFlush(display);
}

void SetX11NoCloseHints(Display* display, ::Window window, bool bordered) {
  // Motif's layout: flags, functions, decorations, input mode, status.
  constexpr long kFunctionsGiven = 1L << 0;
  constexpr long kDecorationsGiven = 1L << 1;
  constexpr long kResize = 1L << 1;
  constexpr long kMove = 1L << 2;
  constexpr long kMinimize = 1L << 3;
  constexpr long kMaximize = 1L << 4;
  constexpr long kAllDecorations = 1L << 0;
  // With these bits flags are 3 and functions 2 + 4 + 8 + 16 = 30. The functions are named singly
  // because Motif's "all" bit would turn the list into one of exclusions.
  const long hints[5] = {kFunctionsGiven | kDecorationsGiven,
                         kResize | kMove | kMinimize | kMaximize, bordered ? kAllDecorations : 0, 0,
                         0};
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  XFlush(display);
}

}  // namespace winport::window_system
