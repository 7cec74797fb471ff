// A bound on SDL's wait for a window to be mapped.
//
// SDL 2 shows a window by mapping it and then waiting, with no bound, for the server's MapNotify
// (XIfEvent in X11_ShowWindow). Under a window manager the map is only a request to it, and the
// wait lasts as long as the window manager takes. openbox 3.6.1 as Debian 13 ships it can take
// forever: a MapRequest that comes in while it starts is read, and then left unhandled until
// something else reaches it; the program would hang inside ShowWindow with both sides idle.
// Windows' ShowWindow never waits for anyone. So while SDL waits, the watch asks for the map again
// (a new MapRequest, which also wakes such a window manager) every quarter of a second, and after
// two seconds it ends SDL's wait with a MapNotify of its own: the window is then shown as far as
// the program knows, and the window manager maps it when it gets to it.
#pragma once

#include <xcb/xcb.h>

#include "watch_thread.h"

namespace winport::window_system {

class X11MapWatch {
 public:
  // Watches from now until destruction, when SDL's wait is over. The requests go on `connection`
  // (not SDL's, which the waiting thread holds); nullptr, or no thread to be had, watches nothing.
  X11MapWatch(xcb_connection_t* connection, unsigned long window);
  X11MapWatch(const X11MapWatch&) = delete;
  X11MapWatch& operator=(const X11MapWatch&) = delete;

 private:
  static void Watch(WatchThread& thread, void* self);

  xcb_connection_t* connection_;
  xcb_window_t window_;
  WatchThread watch_;  // last: stopped before the rest goes
};

}  // namespace winport::window_system
