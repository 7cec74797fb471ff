#include "x11_deadline.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace

X11Deadline::X11Deadline(std::chrono::milliseconds bound) {
  complete_ = true;
  ForEachDescriptor([&](int fd) {
    if (beforeCount_ < kMostKnown) {
      before_[beforeCount_++] = fd;
    } else {
      complete_ = false;
    }
  });
  clock_gettime(CLOCK_MONOTONIC, &deadline_);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bound);
  deadline_.tv_sec += seconds.count();
  deadline_.tv_nsec += std::chrono::nanoseconds(bound - seconds).count();
  if (deadline_.tv_nsec >= 1000000000) {
    deadline_.tv_sec += 1;
    deadline_.tv_nsec -= 1000000000;
  }
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&wake_, &attributes);
  pthread_condattr_destroy(&attributes);
  // Without the list of what was open before, new sockets cannot be told from old ones.
  watching_ = complete_ && pthread_create(&watcher_, nullptr, Watch, this) == 0;
}

X11Deadline::~X11Deadline() {
  if (watching_) {
    pthread_mutex_lock(&lock_);
    done_ = true;
    pthread_cond_signal(&wake_);
    pthread_mutex_unlock(&lock_);
    pthread_join(watcher_, nullptr);
  }
  pthread_cond_destroy(&wake_);
}

void* X11Deadline::Watch(void* self) {
  auto* deadline = static_cast<X11Deadline*>(self);
  pthread_mutex_lock(&deadline->lock_);
  int waited = 0;
  while (!deadline->done_ && waited != ETIMEDOUT)
    waited = pthread_cond_timedwait(&deadline->wake_, &deadline->lock_, &deadline->deadline_);
  if (!deadline->done_) {
    const auto* begin = deadline->before_.data();
    const auto* end = begin + deadline->beforeCount_;
    ForEachDescriptor([&](int fd) {
      if (std::find(begin, end, fd) == end && IsXServerSocket(fd)) shutdown(fd, SHUT_RDWR);
    });
  }
  pthread_mutex_unlock(&deadline->lock_);
  return nullptr;
}

}  // namespace winport::window_system
