/*
 * Runs a watch function on a pthread that holds lock_ except while SleepUntil waits on wake_. Stop
 * sets stopped_ under that lock, signals and joins. Once it returns, the watch no longer uses its
 * data.
 */
#include "watch_thread.h"

#include <cerrno>

namespace winport::window_system {

WatchThread::WatchThread() {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  // After takes its times from this clock; by default a condition measures deadlines against
  // CLOCK_REALTIME.
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&wake_, &attributes);
  pthread_condattr_destroy(&attributes);
}

WatchThread::~WatchThread() {
  Stop();
  pthread_cond_destroy(&wake_);
}

bool WatchThread::Start(Watch watch, void* data) {
  watch_ = watch;
  data_ = data;
  running_ = pthread_create(&thread_, nullptr, Run, this) == 0;
  return running_;
}

void WatchThread::Stop() {
  if (!running_) return;
  pthread_mutex_lock(&lock_);
  stopped_ = true;
  pthread_cond_signal(&wake_);
  // Released before the join, since the sleeper must retake the lock to leave its wait.
  pthread_mutex_unlock(&lock_);
  pthread_join(thread_, nullptr);
  running_ = false;
}

bool WatchThread::SleepUntil(const timespec& until) {
  int waited = 0;
  while (!stopped_ && waited != ETIMEDOUT) waited = pthread_cond_timedwait(&wake_, &lock_, &until);
  // A stop wins over a deadline reached at the same moment.
  return !stopped_;
}

timespec WatchThread::After(std::chrono::nanoseconds after) {
  timespec at = {};
  clock_gettime(CLOCK_MONOTONIC, &at);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(after);
  at.tv_sec += seconds.count();
  at.tv_nsec += (after - seconds).count();
  // From 5.9 s, 1.3 s on gives 6 s and 1200000000 ns, carried to 7 s and 200000000 ns.
  if (at.tv_nsec >= 1000000000) {
    at.tv_sec += 1;
    at.tv_nsec -= 1000000000;
  }
  return at;
}

void* WatchThread::Run(void* self) {
  auto* thread = static_cast<WatchThread*>(self);
  pthread_mutex_lock(&thread->lock_);
  thread->watch_(*thread, thread->data_);
  pthread_mutex_unlock(&thread->lock_);
  return nullptr;
}

}  // namespace winport::window_system
