// Up to three wl_shm buffers per window, shown in turn:
//   - a buffer is attached and committed to the window's wl_surface, and drawn into again only
//     after the compositor has released it (wl_buffer.release), so it never reads a half-drawn
//     frame; a third buffer lets the presenter draw while the compositor still holds two (the one
//     it shows and the one just committed);
//   - after a commit the connection is flushed, never round-tripped;
//   - the size is the client area's, which the Win32 side keeps from SDL's window events (SDL
//     takes the compositor's configure events); buffers of an old size are destroyed as the
//     compositor releases them.
//   - each buffer keeps a record of the colour it holds throughout (PixelContent), so that a clear
//     to that colour writes nothing;
//   - a commit asks for a frame callback while none is outstanding: a compositor sends none for a
//     surface nobody sees (minimised, on another workspace, covered where it knows), and while an
//     old one stays unanswered the presenter rests a refresh period per frame.
// The surface's own objects (registry, wl_shm, buffers, frame callbacks) live on an event queue
// of their own, so their events never reach SDL and waiting for a release dispatches nothing of
// SDL's.
#include "wayland_shm_surface.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace winport::window_system {

namespace {

// As for MIT-SHM: the compositor releases a buffer within a frame or so of the next commit; the
// bound matters only when it never does, and then keeps the program going.
constexpr std::chrono::milliseconds kReleaseBound{1000};
constexpr std::size_t kMaxBuffers = 3;

struct Buffer {
  wl_buffer* buffer = nullptr;
  void* memory = nullptr;
  std::size_t bytes = 0;
  unsigned width = 0;
  unsigned height = 0;
  bool busy = false;     // committed, and not yet released by the compositor
  bool retired = false;  // of an old size: destroyed once released
  PixelContent content;
};

void DestroyBuffer(Buffer* buffer) {
  if (buffer->buffer != nullptr) wl_buffer_destroy(buffer->buffer);
  if (buffer->memory != nullptr) munmap(buffer->memory, buffer->bytes);
  delete buffer;
}

void OnRelease(void* data, wl_buffer*) {
  auto* buffer = static_cast<Buffer*>(data);
  buffer->busy = false;
}

constexpr wl_buffer_listener kBufferListener = {OnRelease};

class WaylandShmSurface final : public PixelSurface {
 public:
  WaylandShmSurface(wl_display* display, wl_surface* surface)
      : display_(display), surface_(surface), queue_(wl_display_create_queue(display)) {}

  ~WaylandShmSurface() override {
    if (frameCallback_ != nullptr) wl_callback_destroy(frameCallback_);
    if (surfaceOnQueue_ != nullptr) wl_proxy_wrapper_destroy(surfaceOnQueue_);
    for (Buffer* buffer : buffers_) DestroyBuffer(buffer);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    wl_display_flush(display_);
    if (queue_ != nullptr) wl_event_queue_destroy(queue_);
  }

  WaylandShmSurface(const WaylandShmSurface&) = delete;
  WaylandShmSurface& operator=(const WaylandShmSurface&) = delete;

  // Binds wl_shm: one round trip, at creation only.
  bool Open(std::string* whyNot) {
    if (queue_ == nullptr) {
      *whyNot = "no Wayland event queue";
      return false;
    }
    // The registry is made through a wrapper of the display that sends its events to our queue;
    // everything made from it (wl_shm, pools, buffers) inherits the queue.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    if (wrapper == nullptr) {
      *whyNot = "no wrapper of the Wayland display";
      return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    static constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    if (wl_display_roundtrip_queue(display_, queue_) < 0) {
      *whyNot = "the Wayland compositor did not answer";
      return false;
    }
    if (shm_ == nullptr) {
      *whyNot = "the Wayland compositor has no wl_shm";
      return false;
    }
    // The frame callbacks are asked through a wrapper of SDL's surface on our queue.
    surfaceOnQueue_ = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface_));
    if (surfaceOnQueue_ == nullptr) {
      *whyNot = "no wrapper of the Wayland surface";
      return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surfaceOnQueue_), queue_);
    // XRGB8888 is one of the two formats every wl_shm has: a little-endian 32-bit value with blue
    // in the low byte. The compositor ignores the fourth byte, where alpha goes.
    if (!LayoutFromMasks(0x00ff0000u, 0x0000ff00u, 0x000000ffu,
                         std::endian::native != std::endian::little, &layout_)) {
      *whyNot = "no pixel layout for XRGB8888";
      return false;
    }
    return true;
  }

  PixelLayout Layout() const override { return layout_; }
  const char* Name() const override { return "wl_shm"; }

  // The buffers' memory is ours, mapped until the surface goes.
  bool FramesOutliveWindow() const override { return true; }

  PixelRect Acquire(unsigned width, unsigned height) override {
    if (width != width_ || height != height_) Resize(width, height);
    Buffer* buffer = FreeBuffer();
    if (buffer == nullptr) return {};
    current_ = buffer;
    return PixelRect{static_cast<std::uint32_t*>(buffer->memory), buffer->width, buffer->width,
                     buffer->height, &buffer->content};
  }

  void Show() override {
    Buffer* buffer = current_;
    if (buffer == nullptr) return;
    current_ = nullptr;
    shown_ = true;
    wl_surface_attach(surface_, buffer->buffer, 0, 0);
    // Damage in buffer coordinates from wl_surface version 4; before that in surface coordinates,
    // the same here, where the buffer scale is 1.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 4) {
      wl_surface_damage_buffer(surface_, 0, 0, static_cast<int32_t>(buffer->width),
                               static_cast<int32_t>(buffer->height));
    } else {
      wl_surface_damage(surface_, 0, 0, static_cast<int32_t>(buffer->width),
                        static_cast<int32_t>(buffer->height));
    }
    if (frameCallback_ == nullptr) {
      static constexpr wl_callback_listener kFrameListener = {OnFrame};
      frameCallback_ = wl_surface_frame(surfaceOnQueue_);
      wl_callback_add_listener(frameCallback_, &kFrameListener, this);
      frameAskedAt_ = std::chrono::steady_clock::now();
    }
    wl_surface_commit(surface_);
    buffer->busy = true;
    // EAGAIN (the socket is full) leaves the requests queued for the next flush.
    wl_display_flush(display_);
  }

  // A compositor that shows the surface answers a frame callback at its next repaint, within a
  // refresh period or two; one unanswered for longer shows the surface nowhere.
  void WaitWhileUnseen(std::chrono::microseconds bound) override {
    DispatchPending();
    if (frameCallback_ == nullptr) return;
    if (std::chrono::steady_clock::now() - frameAskedAt_ < 2 * bound) return;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (frameCallback_ != nullptr && ReadEvents(deadline)) {
    }
  }

 private:
  static void OnFrame(void* data, wl_callback* callback, uint32_t) {
    auto* self = static_cast<WaylandShmSurface*>(data);
    wl_callback_destroy(callback);
    self->frameCallback_ = nullptr;
  }

  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t) {
    auto* self = static_cast<WaylandShmSurface*>(data);
    if (self->shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
      self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
  }
  static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

  // Buffers of the old size go when the compositor is done with them; the one it shows now is
  // released when the first frame of the new size replaces it.
  void Resize(unsigned width, unsigned height) {
    DispatchPending();
    for (Buffer* buffer : buffers_) buffer->retired = true;
    DestroyRetiredReleased();
    width_ = width;
    height_ = height;
  }

  // A released buffer of the current size; a new one while there are fewer than kMaxBuffers of
  // it; else the first to be released, waited for within a bound.
  Buffer* FreeBuffer() {
    DispatchPending();
    DestroyRetiredReleased();
    if (Buffer* free = FindFree()) return free;
    if (CurrentCount() < kMaxBuffers) {
      if (Buffer* made = MakeBuffer()) return made;
      // The first frame is the device's trial, which takes another way to the screen and says so.
      if (shown_) {
        ReportOnce("d3d10 winport: no shared-memory buffer of the window's size; frames are lost");
      }
      return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + kReleaseBound;
    for (;;) {
      if (!ReadEvents(deadline)) break;
      DestroyRetiredReleased();
      if (Buffer* free = FindFree()) return free;
    }
    // A compositor that never releases, or one that has gone: drawing into a buffer it may still
    // read only spoils a frame. A gone one is reported by the compositor watch, which ends the
    // program with its one line (wayland_session.h).
    if (wl_display_get_error(display_) == 0) {
      ReportOnce("d3d10 winport: the Wayland compositor did not release a frame in time");
    }
    for (Buffer* buffer : buffers_) {
      if (!buffer->retired) {
        buffer->busy = false;
        return buffer;
      }
    }
    return nullptr;
  }

  Buffer* FindFree() const {
    for (Buffer* buffer : buffers_) {
      if (!buffer->retired && !buffer->busy) return buffer;
    }
    return nullptr;
  }

  std::size_t CurrentCount() const {
    return static_cast<std::size_t>(std::count_if(
        buffers_.begin(), buffers_.end(), [](const Buffer* buffer) { return !buffer->retired; }));
  }

  void DestroyRetiredReleased() {
    std::erase_if(buffers_, [](Buffer* buffer) {
      if (!buffer->retired || buffer->busy) return false;
      DestroyBuffer(buffer);
      return true;
    });
  }

  Buffer* MakeBuffer() {
    auto buffer = std::make_unique<Buffer>();
    buffer->width = width_;
    buffer->height = height_;
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    buffer->bytes = stride * height_;
    if (buffer->bytes == 0 || stride > INT32_MAX || buffer->bytes > INT32_MAX) return nullptr;
    const int file = memfd_create("winport-frame", MFD_CLOEXEC);
    if (file < 0) return nullptr;
    if (ftruncate(file, static_cast<off_t>(buffer->bytes)) != 0) {
      close(file);
      return nullptr;
    }
    void* memory = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (memory == MAP_FAILED) {
      close(file);
      return nullptr;
    }
    buffer->memory = memory;
    // A new file's pages read as zero.
    buffer->content = PixelContent{true, 0};
    // The compositor maps the file when it handles the pool's creation; the buffer keeps the pool's
    // memory alive on its side, so neither the pool nor our descriptor is needed after this.
    wl_shm_pool* pool = wl_shm_create_pool(shm_, file, static_cast<int32_t>(buffer->bytes));
    buffer->buffer = wl_shm_pool_create_buffer(
        pool, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_),
        static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(file);
    if (buffer->buffer == nullptr) {
      munmap(buffer->memory, buffer->bytes);
      buffer->memory = nullptr;
      return nullptr;
    }
    wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
    buffers_.push_back(buffer.get());
    return buffer.release();
  }

  // What has been read from the connection already (by SDL or by us), without a system call.
  void DispatchPending() { wl_display_dispatch_queue_pending(display_, queue_); }

  // Waits for the compositor to send something, reads it (events for SDL's queue stay there for
  // SDL) and dispatches ours. False at the deadline or when the connection has failed or hung up.
  // Each true answer has either waited in poll or dispatched something, so a caller looping on it
  // until its deadline does not spin.
  bool ReadEvents(std::chrono::steady_clock::time_point deadline) {
    if (wl_display_prepare_read_queue(display_, queue_) != 0) {
      // Something of ours was queued already: dispatched now, with no reading.
      return wl_display_dispatch_queue_pending(display_, queue_) >= 0;
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display_);
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      wl_display_cancel_read(display_);
      return false;
    }
    pollfd connection = {wl_display_get_fd(display_), POLLIN, 0};
    const int ready = poll(&connection, 1, static_cast<int>(left.count()) + 1);
    if (ready <= 0 || (connection.revents & POLLIN) == 0) {
      wl_display_cancel_read(display_);
      // A hang-up or an error without data stays so: poll would answer at once each time. No
      // buffer can come back then (the Win32 side ends the program when the compositor goes).
      if (ready > 0) return false;
      return ready == 0 || errno == EINTR;
    }
    if (wl_display_read_events(display_) < 0) return false;
    return wl_display_dispatch_queue_pending(display_, queue_) >= 0;
  }

  void ReportOnce(const char* message) {
    if (reported_) return;
    std::fprintf(stderr, "%s\n", message);
    reported_ = true;
  }

  wl_display* display_;
  wl_surface* surface_;
  wl_event_queue* queue_;
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_surface* surfaceOnQueue_ = nullptr;  // SDL's surface, its events on our queue
  wl_callback* frameCallback_ = nullptr;  // asked, not yet answered
  std::chrono::steady_clock::time_point frameAskedAt_;
  PixelLayout layout_ = {};
  std::vector<Buffer*> buffers_;  // owned; each is its release listener's data, so never moved
  Buffer* current_ = nullptr;     // acquired, not yet shown
  unsigned width_ = 0;
  unsigned height_ = 0;
  bool reported_ = false;
  bool shown_ = false;  // a frame has been shown
};

}  // namespace

std::unique_ptr<PixelSurface> CreateWaylandShmSurface(wl_display* display, wl_surface* window,
                                                      std::string* whyNot) {
  auto surface = std::make_unique<WaylandShmSurface>(display, window);
  if (!surface->Open(whyNot)) return nullptr;
  return surface;
}

}  // namespace winport::window_system
