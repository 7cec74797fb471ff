// A thread that watches over a call which may not return: it sleeps until a time, or until the
// owner, the call over, stops it. Between its sleeps the watch holds the lock, so that Stop waits
// for what it is doing to be done. On pthreads, whose failure to start is a value: without a
// thread (RLIMIT_NPROC, no memory) the call goes on unwatched, as it would without the watch.
#pragma once

#include <pthread.h>
#include <time.h>

#include <chrono>

namespace winport::window_system {

class WatchThread {
 public:
  using Watch = void (*)(WatchThread& thread, void* data);

  WatchThread();
  ~WatchThread();  // stops it
  WatchThread(const WatchThread&) = delete;
  WatchThread& operator=(const WatchThread&) = delete;

  // Runs `watch(*this, data)` on a thread of its own; false when no thread could be had.
  bool Start(Watch watch, void* data);
  // Tells the watch that the call is over and waits for it to end; again, it does nothing.
  void Stop();

  // For the watch: sleeps until `until` (CLOCK_MONOTONIC) or until stopped; true when the time
  // came first.
  bool SleepUntil(const timespec& until);

  // CLOCK_MONOTONIC's now, plus `after`.
  static timespec After(std::chrono::nanoseconds after);

 private:
  static void* Run(void* self);

  Watch watch_ = nullptr;
  void* data_ = nullptr;
  pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t wake_;
  bool stopped_ = false;
  bool running_ = false;
  pthread_t thread_ = {};
};

}  // namespace winport::window_system
