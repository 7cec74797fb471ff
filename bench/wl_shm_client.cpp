// The bare Wayland client of the Wayland rows: a 640x480 xdg toplevel with three wl_shm buffers,
// filled with opaque black once, committed in turn as fast as the compositor releases them (each
// reused only after its wl_buffer.release), no work per frame: what presenting through wl_shm
// costs at the least. Writes the frame rate as the other peers do, until SIGTERM or the run time.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "frame_meter.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kBuffers = 3;

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
  stopRequested = 1;
}

struct Client {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* shell = nullptr;
  bool configured = false;
};

struct Buffer {
  wl_buffer* buffer = nullptr;
  bool busy = false;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* client = static_cast<Client*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    client->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    client->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    client->shell =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnPing(void*, xdg_wm_base* shell, uint32_t serial) {
  xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener kShellListener = {OnPing};

void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<Client*>(data)->configured = true;
}
const xdg_surface_listener kSurfaceListener = {OnSurfaceConfigure};

void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {
  stopRequested = 1;
}
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose,
                                                 OnToplevelBounds, OnToplevelCapabilities};

void OnRelease(void* data, wl_buffer*) {
  static_cast<Buffer*>(data)->busy = false;
}
const wl_buffer_listener kBufferListener = {OnRelease};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = bench::RunSeconds(argc, argv);
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bench-wl-shm: no Wayland compositor\n");
    return 1;
  }
  Client client;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &client);
  wl_display_roundtrip(display);
  if (client.compositor == nullptr || client.shm == nullptr || client.shell == nullptr) {
    std::fprintf(stderr,
                 "bench-wl-shm: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
    return 1;
  }
  xdg_wm_base_add_listener(client.shell, &kShellListener, nullptr);
  wl_surface* surface = wl_compositor_create_surface(client.compositor);
  xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(client.shell, surface);
  xdg_surface_add_listener(shellSurface, &kSurfaceListener, &client);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
  xdg_toplevel_set_title(toplevel, "bench wl_shm");
  wl_surface_commit(surface);
  while (!client.configured && wl_display_dispatch(display) >= 0) {
  }

  constexpr int stride = kWidth * 4;
  constexpr int bytes = stride * kHeight;
  const int file = memfd_create("bench-wl-shm", MFD_CLOEXEC);
  if (file < 0 || ftruncate(file, bytes * kBuffers) != 0) return 1;
  auto* memory = static_cast<std::uint32_t*>(
      mmap(nullptr, bytes * kBuffers, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0));
  if (memory == MAP_FAILED) return 1;
  for (int i = 0; i < kWidth * kHeight * kBuffers; ++i) memory[i] = 0xff000000u;
  wl_shm_pool* pool = wl_shm_create_pool(client.shm, file, bytes * kBuffers);
  Buffer buffers[kBuffers];
  for (int i = 0; i < kBuffers; ++i) {
    buffers[i].buffer =
        wl_shm_pool_create_buffer(pool, i * bytes, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(buffers[i].buffer, &kBufferListener, &buffers[i]);
  }
  wl_shm_pool_destroy(pool);
  close(file);

  bench::FrameMeter meter(seconds);
  bool running = true;
  while (running && stopRequested == 0) {
    Buffer* free = nullptr;
    while (free == nullptr && stopRequested == 0) {
      wl_display_dispatch_pending(display);
      for (Buffer& buffer : buffers) {
        if (!buffer.busy) free = &buffer;
      }
      if (free != nullptr) break;
      wl_display_flush(display);
      if (wl_display_dispatch(display) < 0) return 1;
    }
    if (free == nullptr) break;
    wl_surface_attach(surface, free->buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(surface);
    free->busy = true;
    wl_display_flush(display);
    running = meter.Frame();
  }
  wl_display_disconnect(display);
  return 0;
}
