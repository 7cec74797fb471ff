#include "signal_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

namespace winport::window_system {
namespace {

// How long the program's thread may stay inside one call after a signal. Under a second in all,
// with the time the watching thread takes to wake.
constexpr int kStuckBoundMs = 750;

// Written by the program's thread, read by the watching thread.
std::atomic<unsigned> depth{0};
std::atomic<unsigned> entered{0};
// Written by the handlers, read by both threads.
std::atomic<int> pendingSignal{0};
// The handlers wake the watching thread through `signalled`; a call that begins or ends while a
// signal is pending wakes it through `moved`. Both non-blocking on the writing side.
int signalled[2] = {-1, -1};
int moved[2] = {-1, -1};
// Written and read by the program's thread: SDL_QUIT of a pending signal has been taken.
bool taken = false;

void Moved() {
  if (pendingSignal.load(std::memory_order_relaxed) == 0 || moved[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(moved[1], &byte, 1);
}

struct sigaction sdlTerm = {};
struct sigaction sdlInt = {};

void PassOn(const struct sigaction& previous, int signal, siginfo_t* info, void* context) {
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
             previous.sa_handler != nullptr) {
    previous.sa_handler(signal);
  }
}

void OnEndingSignal(int signal, siginfo_t* info, void* context) {
  const int saved = errno;
  pendingSignal.store(signal);
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalled[1], &byte, 1);
  PassOn(signal == SIGTERM ? sdlTerm : sdlInt, signal, info, context);
  errno = saved;
}

// Only what is safe while the program's thread is stuck anywhere: no exit handlers, no destructors.
[[noreturn]] void End(int signal) {
  char message[160];
  const int length = std::snprintf(
      message, sizeof message,
      "winport: %s, and the window system has not answered for %d ms (is the X server or the "
      "compositor stopped?); ending\n",
      signal == SIGTERM ? "SIGTERM" : "SIGINT", kStuckBoundMs);
  if (length > 0) {
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, message, static_cast<std::size_t>(length));
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  _exit(128 + signal);
}

void Drain(int fd) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

[[noreturn]] void Watch() {
  unsigned watchedCall = 0;
  bool watching = false;
  for (;;) {
    pollfd fds[2] = {{signalled[0], POLLIN, 0}, {moved[0], POLLIN, 0}};
    const int ready = poll(fds, 2, watching ? kStuckBoundMs : -1);
    if (ready < 0) continue;  // EINTR
    const int signal = pendingSignal.load();
    if (ready == 0 && watching && signal != 0 && depth.load() != 0 &&
        entered.load() == watchedCall) {
      End(signal);
    }
    Drain(signalled[0]);
    Drain(moved[0]);
    // A call that began after the signal is watched from its start.
    watching = signal != 0 && depth.load() != 0;
    watchedCall = entered.load();
  }
}

bool MakePipe(int ends[2]) {
  if (pipe(ends) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    // Close-on-exec: a program the process starts must not hold them.
    fcntl(ends[i], F_SETFD, FD_CLOEXEC);
    fcntl(ends[i], F_SETFL, O_NONBLOCK);
  }
  return true;
}

}  // namespace

void WatchEndingSignals() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  if (!MakePipe(signalled) || !MakePipe(moved)) return;
  try {
    std::thread(Watch).detach();
  } catch (const std::system_error&) {
    // No thread to be had: signals still reach the program through SDL, unbounded.
    return;
  }
  struct sigaction action = {};
  action.sa_sigaction = OnEndingSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, &sdlTerm);
  sigaction(SIGINT, &action, &sdlInt);
}

void EndingSignalTaken() {
  if (pendingSignal.load() != 0) taken = true;
}

void EventsPumped() {
  if (!taken) return;
  // The program has gone round its loop since it took the request: it runs on by its own choice.
  taken = false;
  pendingSignal.store(0);
}

WindowSystemCall::WindowSystemCall() {
  entered.fetch_add(1, std::memory_order_relaxed);
  depth.fetch_add(1, std::memory_order_relaxed);
  Moved();
}

WindowSystemCall::~WindowSystemCall() {
  depth.fetch_sub(1, std::memory_order_relaxed);
  Moved();
}

}  // namespace winport::window_system
