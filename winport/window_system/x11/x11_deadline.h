// A bound on the X calls that open connections and wait for the server's first answers.
//
// libxcb 1.15 has a wait without one: when it cannot allocate the buffer for a reply it has read,
// it closes the connection (XCB_CONN_CLOSED_MEM_INSUFFICIENT) but reports the read as done, so the
// caller waiting for that reply polls the socket again, with no timeout, for an answer the server
// has already given. Seen inside XOpenDisplay (waiting for BIG-REQUESTS' reply, and Xlib's first
// round trip): the process hangs at 0% CPU. Nothing on the connection can end that wait, and Xlib
// has no way to open a Display on a socket of the caller's. Shutting the socket down from another
// thread does: the poll returns, the read finds the end, and Xlib's I/O error handler ends the
// program with libxcb's first cause (x11_errors.h): out of memory.
#pragma once

#include <pthread.h>

#include <array>
#include <chrono>

namespace winport::window_system {

// Opening a connection to a server that answers takes milliseconds, tens of them for SDL's video
// start; this is far beyond that on a loaded machine, and short enough to end a stuck start-up
// well before anyone gives up on it.
inline constexpr std::chrono::milliseconds kX11OpeningBound{5000};

class X11Deadline {
 public:
  // From now until destruction: once `bound` has passed, every socket to an X server that the
  // process has opened since is shut down. Without a thread for the watch (RLIMIT_NPROC, no
  // memory) the calls go on unbounded, as they would without it.
  explicit X11Deadline(std::chrono::milliseconds bound);
  ~X11Deadline();
  X11Deadline(const X11Deadline&) = delete;
  X11Deadline& operator=(const X11Deadline&) = delete;

 private:
  static void* Watch(void* self);

  // The descriptors open before: only sockets opened since are the call's to shut down.
  static constexpr std::size_t kMostKnown = 1024;
  std::array<int, kMostKnown> before_ = {};
  std::size_t beforeCount_ = 0;
  bool complete_ = false;  // every descriptor open before fitted in before_

  timespec deadline_ = {};
  pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t wake_;
  bool done_ = false;
  bool watching_ = false;
  pthread_t watcher_ = {};
};

}  // namespace winport::window_system
