#include "x11_map_watch.h"

#include <cerrno>

namespace winport::window_system {
namespace {

constexpr long kAskAgainEvery = 250;     // ms
constexpr long kEndTheWaitAfter = 2000;  // ms

}  // namespace

X11MapWatch::X11MapWatch(xcb_connection_t* connection, unsigned long window)
    : connection_(connection), window_(static_cast<xcb_window_t>(window)) {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&wake_, &attributes);
  pthread_condattr_destroy(&attributes);
  clock_gettime(CLOCK_MONOTONIC, &start_);
  watching_ = connection_ != nullptr && xcb_connection_has_error(connection_) == 0 &&
              pthread_create(&watcher_, nullptr, Watch, this) == 0;
}

X11MapWatch::~X11MapWatch() {
  if (watching_) {
    pthread_mutex_lock(&lock_);
    done_ = true;
    pthread_cond_signal(&wake_);
    pthread_mutex_unlock(&lock_);
    pthread_join(watcher_, nullptr);
  }
  pthread_cond_destroy(&wake_);
}

bool X11MapWatch::WaitUntil(long milliseconds) {
  timespec until = start_;
  until.tv_sec += milliseconds / 1000;
  until.tv_nsec += (milliseconds % 1000) * 1000000;
  if (until.tv_nsec >= 1000000000) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000;
  }
  int waited = 0;
  while (!done_ && waited != ETIMEDOUT) waited = pthread_cond_timedwait(&wake_, &lock_, &until);
  return !done_;
}

void* X11MapWatch::Watch(void* self) {
  auto* watch = static_cast<X11MapWatch*>(self);
  pthread_mutex_lock(&watch->lock_);
  long at = kAskAgainEvery;
  for (; at < kEndTheWaitAfter && watch->WaitUntil(at); at += kAskAgainEvery) {
    xcb_map_window(watch->connection_, watch->window_);
    xcb_flush(watch->connection_);
  }
  if (at >= kEndTheWaitAfter && watch->WaitUntil(kEndTheWaitAfter)) {
    // As the server reports a map to those who select StructureNotify on the window, SDL among
    // them; sent, so marked as not the server's own.
    xcb_map_notify_event_t mapped = {};
    mapped.response_type = XCB_MAP_NOTIFY;
    mapped.event = watch->window_;
    mapped.window = watch->window_;
    xcb_send_event(watch->connection_, 0, watch->window_, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&mapped));
    xcb_flush(watch->connection_);
  }
  pthread_mutex_unlock(&watch->lock_);
  return nullptr;
}

}  // namespace winport::window_system
