// A call into the window system that may wait for it: for the SDL backend's watch on SIGINT and
// SIGTERM (sdl/signal_watch.h), which ends a program whose thread stays stuck inside one. The
// backends mark their own calls; the OpenGL device marks its work too, since GL's driver asks the
// display server (for the drawable's size, a swap) from inside any GL call.
#pragma once

namespace winport::window_system {

// Marks a call into the window system that may wait for it, for as long as the object lives. Made
// on the program's thread only.
class WindowSystemCall {
 public:
  WindowSystemCall();
  ~WindowSystemCall();
  WindowSystemCall(const WindowSystemCall&) = delete;
  WindowSystemCall& operator=(const WindowSystemCall&) = delete;
};

}  // namespace winport::window_system
