// SDL's video subsystem, started the first time a window needs it.
#include <SDL.h>
#include <X11/Xlib.h>

#include "sdl_window_system.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wayland/wayland_session.h"
#include "x11/x11_errors.h"

namespace winport::window_system {
namespace {

enum class State { kNotStarted, kRunning, kFailed };
State state = State::kNotStarted;

// The connection that found the X server answering, kept open for the life of the process as a
// witness of the server (x11_errors.h): nothing is asked on it.
Display* witness = nullptr;

bool X11DisplayAnswers() {
  witness = XOpenDisplay(nullptr);
  return witness != nullptr;
}

// The display the session has: X11 when $DISPLAY answers (also where a compositor runs X11
// programs through Xwayland, whose windows the rest of winport knows best), else Wayland when a
// compositor answers. With neither, X11, whose failure names the missing display.
const char* SessionVideoDriver() {
  if (X11DisplayAnswers()) return "x11";
  if (WaylandDisplayAnswers()) return "wayland";
  return "x11";
}

// Whether libdbus would find the session's bus without starting anything: an address in the
// environment, or the socket the session manager puts in the runtime directory.
bool SessionBusAnnounced() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr) return false;
  struct stat socket = {};
  return stat((std::string(runtime) + "/bus").c_str(), &socket) == 0 && S_ISSOCK(socket.st_mode);
}

}  // namespace

bool EnsureSdlVideo() {
  if (state != State::kNotStarted) return state == State::kRunning;

  // Before any connection is opened, the probe's below included: a server dying during
  // start-up must end the program with its line, not with Xlib's own message.
  InstallX11ErrorPolicy();
  // The Direct3D side draws through X11 (GLX, MIT-SHM) or Wayland (EGL, wl_shm); SDL would try
  // other drivers too. This is an ordinary hint: SDL_VIDEODRIVER in the environment still wins,
  // for experiments.
  const char* driver = SessionVideoDriver();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  // A $DISPLAY that names a screen other than the first (":0.1") puts the program's windows on
  // that screen. SDL 2.26 places a window on the first display whose bounds hold its centre, and
  // with XRandR it lists every screen's outputs, screen 0's first, all starting at 0,0: screen 0
  // always wins. Without XRandR it knows the named screen alone, whole.
  if (witness != nullptr && DefaultScreen(witness) != 0)
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
  if (std::strcmp(driver, "x11") == 0) WatchX11ServerThrough(witness);
  // SDL 2.26 answers the close of the last window with SDL_QUIT as well as the window's close
  // event. Windows has one close request per window, so SDL_QUIT is kept for what only it
  // reports: SIGINT and SIGTERM, which SDL turns into SDL_QUIT (see sdl_events.cpp).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Those signals must reach the program as a close request, whatever the environment says.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "0", SDL_HINT_OVERRIDE);
  // A Win32 program does not hold off the screen saver unless it asks to.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The click that activates a window reaches it, as on Windows.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // What the program does not use, SDL need not start. Xinerama and XVidMode are SDL's fallbacks
  // for when XRandR is missing; without them SDL takes the screen as one display. A windowed
  // Win32 program does not ask a compositor to stand aside for it.
  SDL_SetHint(SDL_HINT_VIDEO_X11_XINERAMA, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_XVIDMODE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL 2.26 connects to the session's D-Bus when it starts (for screen-saver inhibition and
  // input methods, neither of which the program uses), and has no hint against it. Where the
  // session announces no bus, libdbus would fork a child that looks for dbus-launch along PATH
  // (13 places here) to start one; an address no transport takes makes it give up at once. Only
  // for SDL's start: SDL does not try again, and children of the program see the environment
  // they would have.
  const bool withoutBus = !SessionBusAnnounced();
  if (withoutBus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

  const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (withoutBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (started != 0) {
    std::fprintf(stderr, "winport: no display for windows (SDL video: %s)\n", SDL_GetError());
    state = State::kFailed;
    return false;
  }
  // Characters come from TranslateMessage, as on Windows; SDL's text input (an X input
  // method context that filters key events) is not wanted.
  SDL_StopTextInput();
  state = State::kRunning;
  return true;
}

bool SdlVideoRunning() {
  return state == State::kRunning;
}

Display* SdlVideoX11Witness() {
  return witness;
}

}  // namespace winport::window_system
