#include "x11_deadline.h"

#include <X11/Xlib-xcb.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace winport::window_system {
namespace {

// Calls `take` with each descriptor open in this process. Read with getdents64 into a buffer on
// the stack: the watch runs when memory may have run out.
template <typename Take>
void ForEachDescriptor(Take take) {
  const int directory = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  alignas(8) char buffer[4096];
  for (;;) {
    const long got = syscall(SYS_getdents64, directory, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long offset = 0; offset < got;) {
      struct Entry {
        ino64_t inode;
        off64_t next;
        unsigned short length;
        unsigned char type;
        char name[1];
      };
      const auto* entry = reinterpret_cast<const Entry*>(buffer + offset);
      offset += entry->length;
      if (entry->name[0] < '0' || entry->name[0] > '9') continue;
      const int fd = std::atoi(entry->name);
      if (fd != directory) take(fd);
    }
  }
  close(directory);
}

// A stream socket whose other end is an X server: its local socket (/tmp/.X11-unix/X<n>, also in
// the abstract namespace) or its TCP port (6000 + n).
bool IsXServerSocket(int fd) {
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) return false;
  sockaddr_storage peer = {};
  length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
  if (peer.ss_family == AF_UNIX) {
    const auto& local = reinterpret_cast<const sockaddr_un&>(peer);
    const std::size_t size =
        length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
    constexpr char kDirectory[] = "/.X11-unix/X";
    const char* end = local.sun_path + size;
    return std::search(local.sun_path, end, kDirectory, kDirectory + sizeof kDirectory - 1) != end;
  }
  unsigned port = 0;
  if (peer.ss_family == AF_INET) port = ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
  if (peer.ss_family == AF_INET6)
    port = ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
  return port >= 6000 && port < 6100;
}

// Written by a watch before it shuts sockets down, read by the I/O error handler afterwards.
std::atomic<X11DeadlineVerdict> verdict{X11DeadlineVerdict::kNone};

// Whether an X server listens at `peer` and answers a connection's opening (any answer: even a
// refusal is the server at work), within a second. Only system calls: memory may have run out.
bool ServerAnswersAt(const sockaddr_storage& peer, socklen_t length) {
  const int fd = socket(peer.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool answers = false;
  pollfd wait = {fd, POLLOUT, 0};
  if ((connect(fd, reinterpret_cast<const sockaddr*>(&peer), length) == 0 ||
       errno == EINPROGRESS) &&
      poll(&wait, 1, 1000) == 1 && (wait.revents & POLLOUT) != 0) {
    // The connection's opening, least significant byte first, protocol 11.0, no authorization.
    const unsigned char opening[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    wait = {fd, POLLIN, 0};
    char byte = 0;
    answers = send(fd, opening, sizeof opening, MSG_NOSIGNAL) == sizeof opening &&
              poll(&wait, 1, 1000) == 1 && recv(fd, &byte, 1, 0) == 1;
  }
  close(fd);
  return answers;
}

// The verdict, asked of the server behind any X socket of the process.
X11DeadlineVerdict AskTheServer() {
  X11DeadlineVerdict found = X11DeadlineVerdict::kServerSilent;
  bool asked = false;
  ForEachDescriptor([&](int fd) {
    if (asked || !IsXServerSocket(fd)) return;
    sockaddr_storage peer = {};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return;
    asked = true;
    if (ServerAnswersAt(peer, length)) found = X11DeadlineVerdict::kClientOutOfMemory;
  });
  return found;
}

template <std::size_t N>
[[noreturn]] void EndWith(const char (&message)[N]) {
  const ssize_t written = write(STDERR_FILENO, message, N - 1);
  static_cast<void>(written);
  _exit(1);
}

}  // namespace

X11DeadlineVerdict LastX11DeadlineVerdict() {
  return verdict.load();
}

X11Deadline::X11Deadline(std::chrono::milliseconds bound, Sockets sockets) : sockets_(sockets) {
  complete_ = true;
  ForEachDescriptor([&](int fd) {
    if (beforeCount_ < kMostKnown) {
      before_[beforeCount_++] = fd;
    } else {
      complete_ = false;
    }
  });
  deadline_ = WatchThread::After(bound);
  // Without the list of what was open before, new sockets cannot be told from old ones.
  if (complete_) watch_.Start(Watch, this);
}

X11Deadline::~X11Deadline() = default;

void X11Deadline::Watch(WatchThread& thread, void* self) {
  auto* deadline = static_cast<X11Deadline*>(self);
  if (!thread.SleepUntil(deadline->deadline_)) return;
  // The first verdict holds: a deadline around another finds every socket shut down already.
  X11DeadlineVerdict found = AskTheServer();
  X11DeadlineVerdict none = X11DeadlineVerdict::kNone;
  if (!verdict.compare_exchange_strong(none, found)) found = none;
  const auto* begin = deadline->before_.data();
  const auto* end = begin + deadline->beforeCount_;
  ForEachDescriptor([&](int fd) {
    const bool ours = deadline->sockets_ == kEverySocket || std::find(begin, end, fd) == end;
    if (ours && IsXServerSocket(fd)) shutdown(fd, SHUT_RDWR);
  });
  if (!thread.SleepUntil(WatchThread::After(std::chrono::seconds(1)))) return;
  if (found == X11DeadlineVerdict::kClientOutOfMemory) {
    EndWith(
        "winport: out of memory: the X client library did not return from opening a "
        "connection to the X server, which answers; ending\n");
  }
  EndWith("winport: the X server did not answer within 5 s; ending\n");
}

namespace {

constexpr std::size_t kWatched = 8;
struct ConnectionWatch {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  std::array<Display*, kWatched> displays = {};
  bool started = false;
};
ConnectionWatch connectionWatch;

void* WatchConnections(void*) {
  for (;;) {
    const timespec pause = {0, 200 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    pthread_mutex_lock(&connectionWatch.lock);
    for (Display*& display : connectionWatch.displays) {
      if (display == nullptr || xcb_connection_has_error(XGetXCBConnection(display)) !=
                                    XCB_CONN_CLOSED_MEM_INSUFFICIENT) {
        continue;
      }
      // libxcb records the shutdown's broken socket over its own cause: the verdict keeps it.
      verdict.store(X11DeadlineVerdict::kClientOutOfMemory);
      shutdown(ConnectionNumber(display), SHUT_RDWR);
      display = nullptr;
    }
    pthread_mutex_unlock(&connectionWatch.lock);
  }
  return nullptr;
}

}  // namespace

void WatchX11Connection(Display* display) {
  if (display == nullptr) return;
  pthread_mutex_lock(&connectionWatch.lock);
  const auto& displays = connectionWatch.displays;
  if (std::find(displays.begin(), displays.end(), display) == displays.end()) {
    const auto free =
        std::find(connectionWatch.displays.begin(), connectionWatch.displays.end(), nullptr);
    if (free != connectionWatch.displays.end()) *free = display;
  }
  if (!connectionWatch.started) {
    pthread_t thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    connectionWatch.started = pthread_create(&thread, &attributes, WatchConnections, nullptr) == 0;
    pthread_attr_destroy(&attributes);
  }
  pthread_mutex_unlock(&connectionWatch.lock);
}

void StopWatchingX11Connection(Display* display) {
  pthread_mutex_lock(&connectionWatch.lock);
  std::replace(connectionWatch.displays.begin(), connectionWatch.displays.end(), display,
               static_cast<Display*>(nullptr));
  pthread_mutex_unlock(&connectionWatch.lock);
}

}  // namespace winport::window_system
