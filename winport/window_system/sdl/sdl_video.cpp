// SDL's video subsystem, started the first time a window needs it.
#include <SDL.h>
#include <X11/Xlib.h>

#include "sdl_window_system.h"

#include <cstdio>
#include <cstring>

#include "wayland/wayland_session.h"
#include "x11/x11_deadline.h"
#include "x11/x11_errors.h"

namespace winport::window_system {
namespace {

enum class State { kNotStarted, kRunning, kFailed };
State state = State::kNotStarted;

// The connection that found the X server answering is kept open for the life of the process as a
// witness of the server (x11_errors.h): nothing is asked on it. The screen $DISPLAY names.
int witnessScreen = -1;

bool X11DisplayAnswers() {
  return OpenX11Witness(&witnessScreen);
}

// The display the session has: X11 when $DISPLAY answers (also where a compositor runs X11
// programs through Xwayland, whose windows the rest of winport knows best), else Wayland when a
// compositor answers. With neither, X11, whose failure names the missing display.
const char* SessionVideoDriver() {
  if (X11DisplayAnswers()) return "x11";
  if (WaylandDisplayAnswers()) return "wayland";
  return "x11";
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
  if (witnessScreen > 0) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
  if (std::strcmp(driver, "x11") == 0) WatchX11ServerThrough();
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

  // SDL's video start opens SDL's connections (x11_deadline.h).
  int started = 0;
  {
    const X11Deadline deadline(kX11OpeningBound);
    started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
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

}  // namespace winport::window_system
