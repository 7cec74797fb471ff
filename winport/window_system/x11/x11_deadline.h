// A bound on the X calls that open connections and wait for the server's first answers.
//
// libxcb 1.15 has a wait without one: when it cannot allocate the buffer for a reply it has read,
// it closes the connection (XCB_CONN_CLOSED_MEM_INSUFFICIENT) but reports the read as done, so the
// caller waiting for that reply polls the socket again, with no timeout, for an answer the server
// has already given. Seen inside XOpenDisplay (waiting for BIG-REQUESTS' reply, and Xlib's first
// round trip): the process hangs at 0% CPU. Nothing on the connection can end that wait, and Xlib
// has no way to open a Display on a socket of the caller's. Shutting the socket down from another
// thread does: the poll returns, the read finds the end, and Xlib's I/O error handler ends the
// program (x11_errors.h). libxcb then reports only the broken socket, so the watch first asks the
// server, on a socket of its own, whether it answers at all: when it does, the stall was the
// client's own, out of memory; when it does not, the server is not answering. Xlib has a second
// such wait that no socket ends: an XOpenDisplay whose first allocations failed destroys a
// condition variable it never made, and waits in it. A call that has still not returned a second
// after its sockets were shut down ends the program, with the same verdict.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <chrono>

#include "watch_thread.h"

namespace winport::window_system {

// Opening a connection to a server that answers takes milliseconds, tens of them for SDL's video
// start; this is far beyond that on a loaded machine, and short enough to end a stuck start-up
// well before anyone gives up on it.
inline constexpr std::chrono::milliseconds kX11OpeningBound{5000};

// What the last deadline or watch that shut a socket down found, for the I/O error handler
// (async-signal-safe to read).
enum class X11DeadlineVerdict { kNone, kClientOutOfMemory, kServerSilent };
X11DeadlineVerdict LastX11DeadlineVerdict();

class X11Deadline {
 public:
  // From now until destruction: once `bound` has passed, every socket to an X server that the
  // process has opened since (kNewSockets), or every one (kEverySocket: for calls on connections
  // open already, such as SDL's in SDL_CreateWindow), is shut down. Without a thread for the watch
  // (RLIMIT_NPROC, no memory) the calls go on unbounded, as they would without it.
  enum Sockets { kNewSockets, kEverySocket };
  explicit X11Deadline(std::chrono::milliseconds bound, Sockets sockets = kNewSockets);
  ~X11Deadline();
  X11Deadline(const X11Deadline&) = delete;
  X11Deadline& operator=(const X11Deadline&) = delete;

 private:
  static void Watch(WatchThread& thread, void* self);

  // The descriptors open before: only sockets opened since are the call's to shut down.
  static constexpr std::size_t kMostKnown = 1024;
  std::array<int, kMostKnown> before_ = {};
  std::size_t beforeCount_ = 0;
  bool complete_ = false;  // every descriptor open before fitted in before_
  Sockets sockets_;

  timespec deadline_ = {};
  WatchThread watch_;  // last: stopped before the rest goes
};

// Watches an open connection (SDL's, the MIT-SHM surface's) from now until StopWatching: when
// libxcb has closed it for want of memory, its socket is shut down, which ends the wait above
// wherever it happens (SDL's calls, the frames). Checked a few times a second, on a thread of its
// own; reading libxcb's error needs no lock (xcb_connection_has_error reads one word).
void WatchX11Connection(Display* display);
void StopWatchingX11Connection(Display* display);

}  // namespace winport::window_system
