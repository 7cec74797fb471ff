// A window over the whole screen, above everything (override-redirect, so no window manager moves
// it), until SIGTERM: what covers the program's window fully in the covered row. Writes "covering"
// on standard output once the server has mapped it.
#include <X11/Xlib.h>

#include <unistd.h>
#include <csignal>
#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bench-cover: no X server\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display, screen);
  const Window window =
      XCreateWindow(display, RootWindow(display, screen), 0, 0,
                    static_cast<unsigned>(DisplayWidth(display, screen)),
                    static_cast<unsigned>(DisplayHeight(display, screen)), 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  std::printf("covering\n");
  std::fflush(stdout);
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  int signal = 0;
  sigwait(&ending, &signal);
  XCloseDisplay(display);
  return 0;
}
