#include "x11_errors.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "x11_deadline.h"

namespace winport::window_system {
namespace {

// Xlib may call the protocol error handler inside any Xlib call, so its tables are fixed arrays
// (nothing to allocate there); a program has a few windows and connections. The handler runs on
// the thread that made the call, the one thread that runs the windows and makes every X call, which
// also writes the tables: plain words do.
constexpr std::size_t kWindows = 256;
std::array<XID, kWindows> passedOver = {};

struct Sink {
  Display* display = nullptr;
  X11ErrorSink sink = nullptr;
  void* data = nullptr;
};
constexpr std::size_t kSinks = 64;
std::array<Sink, kSinks> sinks;

// Errors logged at most: a client flooding the window with junk must not flood standard error.
constexpr int kMostLogged = 5;
int logged = 0;

// The witness's socket once it is open; the SIGSEGV handler reads its copy, written once before
// the handler is installed.
int witnessSocket = -1;
int witnessConnection = -1;
struct sigaction previousSegv = {};

// Only async-signal-safe calls: Xlib may be in any state.
template <std::size_t N>
[[noreturn]] void EndWith(const char (&message)[N]) {
  const ssize_t written = write(STDERR_FILENO, message, N - 1);
  static_cast<void>(written);
  _exit(1);
}

[[noreturn]] void EndForLostServer() {
  EndWith("winport: the connection to the X server was lost; ending\n");
}

// Xlib calls this for any connection that libxcb has closed, and libxcb closes one for more than
// the server going away: what it says is the cause (reading two fields, nothing that allocates).
int ConnectionLost(Display* display) {
  const int error = errno;
  switch (xcb_connection_has_error(XGetXCBConnection(display))) {
    case 0:
      // The connection is whole: Xlib gave it up itself, as it does when it cannot allocate an
      // event's queue entry (_XEnq), just after the allocation failed.
      if (error == ENOMEM) {
        EndWith(
            "winport: out of memory: the X client library (Xlib) gave up its connection; "
            "ending\n");
      }
      break;
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      EndWith(
          "winport: out of memory: the X client library (libxcb) closed the connection to the X "
          "server; ending\n");
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
      EndWith("winport: a request too long for the X server closed the connection to it; ending\n");
    case XCB_CONN_CLOSED_PARSE_ERR:
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      EndWith("winport: the X display's name cannot be used; ending\n");
    case XCB_CONN_CLOSED_FDPASSING_FAILED:
      EndWith("winport: passing a file descriptor to the X server failed; ending\n");
    default:
      break;
  }
  // libxcb saw only the end of a socket that a deadline or the watch shut down (x11_deadline.h).
  switch (LastX11DeadlineVerdict()) {
    case X11DeadlineVerdict::kClientOutOfMemory:
      EndWith(
          "winport: out of memory: the X client library lost a reply from the X server, which "
          "answers, and waited for it; ending\n");
    case X11DeadlineVerdict::kServerSilent:
      EndWith("winport: the X server did not answer within 5 s; ending\n");
    case X11DeadlineVerdict::kNone:
      break;
  }
  EndForLostServer();
}

bool IsPassedOver(XID window) {
  if (window == 0) return false;
  return std::find(passedOver.begin(), passedOver.end(), window) != passedOver.end();
}

int OnError(Display* display, XErrorEvent* error) {
  for (Sink& entry : sinks) {
    if (entry.display == display && entry.sink != nullptr) {
      entry.sink(entry.data, *error);
      return 0;
    }
  }
  const bool aboutWindow = error->error_code == BadWindow || error->error_code == BadDrawable ||
                           error->error_code == BadMatch;
  if (aboutWindow && IsPassedOver(error->resourceid)) return 0;
  if (logged < kMostLogged) {
    ++logged;
    std::fprintf(stderr, "winport: X error %d on request %d.%d (resource 0x%lx) passed over%s\n",
                 error->error_code, error->request_code, error->minor_code, error->resourceid,
                 logged == kMostLogged ? "; further ones are not reported" : "");
  }
  return 0;
}

void CrashedOnLostServer(int) {
  // The handler before this one may read errno: a fault after a failed allocation is told by its
  // ENOMEM (entry.cpp), which the peek below would overwrite.
  const int error = errno;
  char byte;
  // The server sends every client MappingNotify unasked, so the witness may hold bytes: only its
  // end (0) or a broken socket says the server is gone.
  const ssize_t got = recv(witnessConnection, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    EndForLostServer();
  }
  // Returning runs the faulting instruction again, under the previous handler.
  sigaction(SIGSEGV, &previousSegv, nullptr);
  errno = error;
}

}  // namespace

void InstallX11ErrorPolicy() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  XSetIOErrorHandler(ConnectionLost);
  XSetErrorHandler(OnError);
}

namespace {
xcb_connection_t* witness = nullptr;
}  // namespace

xcb_connection_t* X11Witness() {
  return witness;
}

bool OpenX11Witness(int* screen) {
  if (witness != nullptr) return true;
  xcb_connection_t* connection = nullptr;
  {
    const X11Deadline deadline(kX11OpeningBound);
    connection = xcb_connect(nullptr, screen);
  }
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  witness = connection;
  witnessSocket = xcb_get_file_descriptor(connection);
  return true;
}

void WatchX11ServerThrough() {
  if (witnessSocket < 0 || witnessConnection >= 0) return;
  witnessConnection = witnessSocket;
  struct sigaction action = {};
  action.sa_handler = CrashedOnLostServer;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &previousSegv);
}

void AddX11ErrorSink(Display* display, X11ErrorSink sink, void* data) {
  for (Sink& entry : sinks) {
    if (entry.display != nullptr) continue;
    entry.sink = sink;
    entry.data = data;
    entry.display = display;
    return;
  }
}

void RemoveX11ErrorSink(Display* display) {
  for (Sink& entry : sinks) {
    if (entry.display == display) entry.display = nullptr;
  }
}

void PassOverX11ErrorsAbout(unsigned long window) {
  if (window == 0 || IsPassedOver(window)) return;
  const auto free = std::find(passedOver.begin(), passedOver.end(), XID{0});
  if (free != passedOver.end()) *free = window;
}

void StopPassingOverX11ErrorsAbout(unsigned long window) {
  std::replace(passedOver.begin(), passedOver.end(), XID{window}, XID{0});
}

}  // namespace winport::window_system
