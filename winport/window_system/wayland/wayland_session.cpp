// A Wayland client cannot outlive its compositor: its windows, buffers and input are the
// compositor's objects. SDL 2.26 does not notice the connection's end everywhere: several of its
// loops (waiting for a configure event, libdecor's dispatch) call wl_display_dispatch until an
// event comes, and after the compositor has gone each call fails at once, so they spin on the CPU
// forever. No check on the program's thread can help once it is inside one of them, so a thread
// of its own waits for the connection to hang up and ends the process then. The exit code is 1,
// as Xlib's for a lost X server: the program did not finish, its display was taken away.
#include "wayland_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

// Generated from wayland-protocols' xdg-shell.xml at build time; only its inline request wrappers
// are used (they need no interface tables: SDL has its own).
#include "xdg-shell-client-protocol.h"

#include "settings/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace winport::window_system {

namespace {

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void NoteGlobalRemoved(void*, wl_registry*, uint32_t) {}

// Whether the compositor announces a wl_seat: one round trip.
bool OffersSeat(wl_display* display) {
  static const wl_registry_listener kListener = {NoteGlobal, NoteGlobalRemoved};
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  if (registry == nullptr) return true;  // cannot tell: SDL will see
  wl_registry_add_listener(registry, &kListener, &seat);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  return seat || !answered;
}

}  // namespace

bool WaylandDisplayAnswers(std::string* whyNot) {
  const char* socket = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* handed = std::getenv("WAYLAND_SOCKET");
  if (socket == nullptr || socket[0] == '\0') socket = "wayland-0";
  std::string tried;
  if (handed != nullptr) {
    tried = "the Wayland socket handed over in WAYLAND_SOCKET=" + QuotedValue(handed).str();
  } else if (socket[0] == '/') {
    tried = "the Wayland socket " + QuotedValue(socket).str();
  } else if (runtime == nullptr || runtime[0] == '\0') {
    // A socket named relative to a runtime directory that is not set cannot exist; libwayland
    // would say so on standard error, which only confuses the message that follows.
    *whyNot = std::string("no Wayland socket: XDG_RUNTIME_DIR is not set (for ") +
              QuotedValue(socket).str() + ")";
    return false;
  } else {
    tried =
        "the Wayland socket " + QuotedValue((std::string(runtime) + "/" + socket).c_str()).str();
  }
  errno = 0;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    const int error = errno;
    *whyNot = tried + ": " + (error != 0 ? std::strerror(error) : "no connection");
    return false;
  }
  // SDL 2.26 crashes while it starts on a compositor that offers no seat (no input at all, as
  // weston's headless back end): such a compositor is refused here, with the reason.
  const bool seat = OffersSeat(display);
  wl_display_disconnect(display);
  if (!seat) {
    *whyNot = tried +
              ": the compositor offers no seat (no keyboard or pointer), without which SDL "
              "cannot start";
    return false;
  }
  return true;
}

void SetWaylandAppId(wl_display* display, xdg_toplevel* toplevel, const char* appId) {
  if (display == nullptr || toplevel == nullptr) return;
  xdg_toplevel_set_app_id(toplevel, appId);
  wl_display_flush(display);
}

namespace {

// Our own descriptor for SDL's connection, once watched; -1 before.
int watchedConnection = -1;

[[noreturn]] void EndForLostConnection() {
  static constexpr char kMessage[] =
      "winport: the Wayland compositor has closed the connection; the program ends\n";
  // Only what is safe while the program's thread may be anywhere: no exit handlers, no
  // destructors of objects that thread is using.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(1);
}

[[noreturn]] void Watch(int connection) {
  // No events asked for: poll reports only the hang-up or an error, and reads nothing that SDL's
  // thread is waiting to read.
  pollfd watched = {connection, 0, 0};
  while (poll(&watched, 1, -1) < 0 && errno == EINTR) {
  }
  EndForLostConnection();
}

}  // namespace

void WatchWaylandConnection(wl_display* display) {
  static bool watching = false;
  if (watching || display == nullptr) return;
  // A descriptor of our own for the same socket: it stays valid (and cannot be reused for another
  // file) even if SDL closes its own. Close-on-exec, as libwayland's own: a program the process
  // starts must not hold the compositor connection open.
  const int connection = fcntl(wl_display_get_fd(display), F_DUPFD_CLOEXEC, 0);
  if (connection < 0) return;
  // Kept for EndIfWaylandConnectionLost whether or not the watch below can run, and tried once.
  watchedConnection = connection;
  watching = true;
  try {
    std::thread(Watch, connection).detach();
  } catch (const std::system_error& error) {
    // No thread to be had: the program runs on, and the compositor's end may go unnoticed.
    std::fprintf(stderr,
                 "winport: cannot watch the Wayland connection (%s); if the compositor goes, the "
                 "program may not notice\n",
                 error.what());
  }
}

void EndIfWaylandConnectionLost() {
  if (watchedConnection < 0) return;
  pollfd watched = {watchedConnection, 0, 0};
  if (poll(&watched, 1, 0) > 0 && (watched.revents & (POLLHUP | POLLERR)) != 0) {
    EndForLostConnection();
  }
}

}  // namespace winport::window_system
