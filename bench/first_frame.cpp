// The bare client of the first-frame row: what starting an X11 program that shows a 640x480 frame
// costs at the least. It connects, makes and maps a window, waits for its first Expose, puts one
// black 640x480 image through MIT-SHM and waits for the server to have done it, then writes
// "first present: <seconds on CLOCK_MONOTONIC>" (as winport does under WINPORT_FPS=1) and
// "fps: 0" lines until SIGTERM, so that bench-measure reads it as any other row.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
  stopRequested = 1;
}

}  // namespace

int main() {
  std::signal(SIGTERM, RequestStop);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bench-first-frame: no X server\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 640, 480, 0,
                          BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, window, "bench first frame");
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != Expose);
  XShmSegmentInfo segment = {};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                  nullptr, &segment, 640, 480);
  if (image == nullptr) return 1;
  const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * 480;
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  shmctl(segment.shmid, IPC_RMID, nullptr);
  std::memset(segment.shmaddr, 0, bytes);
  XShmAttach(display, &segment);
  XShmPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, 640, 480, False);
  XSync(display, False);
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "first present: %lld.%09ld\n", static_cast<long long>(now.tv_sec),
               now.tv_nsec);
  while (stopRequested == 0) {
    std::fprintf(stderr, "fps: 0\n");
    for (int i = 0; i < 10 && stopRequested == 0; ++i) usleep(100000);
  }
  XCloseDisplay(display);
  return 0;
}
