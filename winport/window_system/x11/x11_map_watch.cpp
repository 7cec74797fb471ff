#include "x11_map_watch.h"

namespace winport::window_system {
namespace {

constexpr std::chrono::milliseconds kAskAgainEvery{250};
constexpr std::chrono::milliseconds kEndTheWaitAfter{2000};

}  // namespace

X11MapWatch::X11MapWatch(xcb_connection_t* connection, unsigned long window)
    : connection_(connection), window_(static_cast<xcb_window_t>(window)) {
  if (connection_ != nullptr && xcb_connection_has_error(connection_) == 0)
    watch_.Start(Watch, this);
}

void X11MapWatch::Watch(WatchThread& thread, void* self) {
  auto* watch = static_cast<X11MapWatch*>(self);
  for (auto waited = kAskAgainEvery; waited < kEndTheWaitAfter; waited += kAskAgainEvery) {
    if (!thread.SleepUntil(WatchThread::After(kAskAgainEvery))) return;
    xcb_map_window(watch->connection_, watch->window_);
    xcb_flush(watch->connection_);
  }
  if (!thread.SleepUntil(WatchThread::After(kAskAgainEvery))) return;
  // As the server reports a map to those who select StructureNotify on the window, SDL among them;
  // sent, so marked as not the server's own.
  xcb_map_notify_event_t mapped = {};
  mapped.response_type = XCB_MAP_NOTIFY;
  mapped.event = watch->window_;
  mapped.window = watch->window_;
  xcb_send_event(watch->connection_, 0, watch->window_, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&mapped));
  xcb_flush(watch->connection_);
}

}  // namespace winport::window_system
