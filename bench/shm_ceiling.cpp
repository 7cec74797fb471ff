// The ceiling: what the X server itself can show through MIT-SHM. A bare Xlib client with two
// shared 640x480 images, filled with opaque black once before the loop, puts them to its window in
// turn and reuses each only after the server's completion event for it; no work per frame at all.
// The frame rate is the server's copy of a frame and the client's wake-up, the floor under any
// X11 presenter that draws with the CPU: everything a presenter costs above it is its own.
//
// Built twice: bench-shm-ceiling at the program's 640x480, and bench-shm-ceiling-screen
// (SHM_CEILING_SCREEN) with a window and images of the whole screen, raised over everything, the
// ceiling for a program shown full screen.
//
// Options, before the seconds: --size WxH (window and images of that size), --fill (before each
// put, fill the image with a new grey with ordinary stores, as a program drawing a new frame each
// time must: the ceiling for changing frames).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frame_meter.h"

namespace {

#if defined(SHM_CEILING_SCREEN)
constexpr bool kScreenSized = true;
#else
constexpr bool kScreenSized = false;
#endif

int width = 640;
int height = 480;

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
  stopRequested = 1;
}

struct Image {
  XImage* image = nullptr;
  XShmSegmentInfo segment = {};
  bool pending = false;
};

bool MakeImage(Display* display, Visual* visual, int depth, Image* out) {
  out->image =
      XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                      &out->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (out->image == nullptr || out->image->bits_per_pixel != 32) return false;
  const auto bytes =
      static_cast<std::size_t>(out->image->bytes_per_line) * static_cast<std::size_t>(height);
  out->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (out->segment.shmid < 0) return false;
  out->segment.shmaddr = static_cast<char*>(shmat(out->segment.shmid, nullptr, 0));
  shmctl(out->segment.shmid, IPC_RMID, nullptr);
  if (out->segment.shmaddr == reinterpret_cast<char*>(-1)) return false;
  out->image->data = out->segment.shmaddr;
  out->segment.readOnly = False;
  auto* pixels = reinterpret_cast<std::uint32_t*>(out->segment.shmaddr);
  for (std::size_t i = 0; i < bytes / 4; ++i) pixels[i] = 0xff000000u;
  return XShmAttach(display, &out->segment) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool fill = false;
  while (argc > 2) {
    if (std::strcmp(argv[1], "--fill") == 0) {
      fill = true;
      argv[1] = argv[0];
      ++argv;
      --argc;
    } else if (argc > 3 && std::strcmp(argv[1], "--size") == 0 &&
               std::sscanf(argv[2], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
      argv[2] = argv[0];
      argv += 2;
      argc -= 2;
    } else {
      break;
    }
  }
  const double seconds = bench::RunSeconds(argc, argv);
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "bench-shm-ceiling: no X server with MIT-SHM\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  if (kScreenSized) {
    width = DisplayWidth(display, screen);
    height = DisplayHeight(display, screen);
  }
  const Window window = XCreateSimpleWindow(
      display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
      static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, window, "bench shm ceiling");
  XSelectInput(display, window, ExposureMask);
  if (kScreenSized) {
    XMapRaised(display, window);
  } else {
    XMapWindow(display, window);
  }
  const GC gc = XCreateGC(display, window, 0, nullptr);
  Image images[2];
  for (Image& image : images) {
    if (!MakeImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                   &image)) {
      std::fprintf(stderr, "bench-shm-ceiling: no 32-bit shared-memory image\n");
      return 1;
    }
  }
  XSync(display, False);
  const int completion = XShmGetEventBase(display) + ShmCompletion;

  bench::FrameMeter meter(seconds);
  unsigned frame = 0;
  bool running = true;
  while (running && stopRequested == 0) {
    Image& image = images[frame++ & 1];
    while (image.pending && stopRequested == 0) {
      if (XPending(display) == 0) {
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 100);
        continue;
      }
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != completion) continue;
      const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
      for (Image& candidate : images) {
        if (candidate.segment.shmseg == done.shmseg) candidate.pending = false;
      }
    }
    if (fill) {
      const int level = static_cast<int>(frame % 256);
      std::memset(image.segment.shmaddr, level,
                  static_cast<std::size_t>(image.image->bytes_per_line) * height);
    }
    XShmPutImage(display, window, gc, image.image, 0, 0, 0, 0, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), True);
    image.pending = true;
    XFlush(display);
    running = meter.Frame();
  }
  XCloseDisplay(display);
  return 0;
}
