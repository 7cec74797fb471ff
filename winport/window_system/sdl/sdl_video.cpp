// SDL's video subsystem, started the first time a window needs it.
#include <SDL.h>
#include <X11/Xlib.h>

#include "sdl_window_system.h"
#include "signal_watch.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "settings/settings.h"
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

// Whether the process is out of descriptors, or nearly: Xlib and libwayland fail without saying
// why when they cannot have the few they need (a socket, the X authority file).
bool OutOfDescriptors() {
  constexpr int kNeeded = 8;
  int spare[kNeeded];
  int got = 0;
  while (got < kNeeded && (spare[got] = dup(STDERR_FILENO)) >= 0) ++got;
  const bool out = got < kNeeded && (errno == EMFILE || errno == ENFILE);
  while (got > 0) close(spare[--got]);
  return out;
}

bool X11DisplayAnswers(std::string* whyNot) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') {
    *whyNot = "no X display: DISPLAY is not set";
    return false;
  }
  errno = 0;
  if (OpenX11Witness(&witnessScreen)) return true;
  const int error = errno;
  *whyNot = "the X display " + QuotedValue(name).str() + " does not answer";
  if (error != 0) *whyNot += std::string(" (") + std::strerror(error) + ")";
  return false;
}

// Why the display cannot be had, when the reason is the process's, not the display's.
const char* ProcessShortOf() {
  static std::string shortOf;
  if (!OutOfDescriptors()) return nullptr;
  rlimit limit = {};
  shortOf = "the process has run out of file descriptors";
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    shortOf += " (ulimit -n is " + std::to_string(limit.rlim_cur) + ")";
  return shortOf.c_str();
}

// The display the session has: X11 when $DISPLAY answers (also where a compositor runs X11
// programs through Xwayland, whose windows the rest of winport knows best), else Wayland when a
// compositor answers. With neither, nullptr, and what was tried and why each failed in `whyNot`.
const char* SessionVideoDriver(std::string* whyNot) {
  // Asked first: Xlib, short of a descriptor for the X authority file, would print a misleading
  // line of its own about authorisation.
  if (const char* shortOf = ProcessShortOf()) {
    *whyNot = shortOf;
    return nullptr;
  }
  std::string x11WhyNot;
  if (X11DisplayAnswers(&x11WhyNot)) return "x11";
  std::string waylandWhyNot;
  if (WaylandDisplayAnswers(&waylandWhyNot)) return "wayland";
  *whyNot = x11WhyNot + "; " + waylandWhyNot;
  return nullptr;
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

// An environment variable set for SDL's start alone, then given back as it was (or taken away
// again), so that children of the program see the environment they would have.
class VariableForSdlStart {
 public:
  VariableForSdlStart(const char* name, const char* value, bool when)
      : name_(when ? name : nullptr) {
    if (name_ == nullptr) return;
    if (const char* before = std::getenv(name_)) before_ = before;
    setenv(name_, value, 1);
  }
  ~VariableForSdlStart() {
    if (name_ == nullptr) return;
    if (before_) {
      setenv(name_, before_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  VariableForSdlStart(const VariableForSdlStart&) = delete;
  VariableForSdlStart& operator=(const VariableForSdlStart&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

}  // namespace

bool EnsureSdlVideo() {
  if (state != State::kNotStarted) return state == State::kRunning;

  // Before any connection is opened, the probe's below included: a server dying during
  // start-up must end the program with its line, not with Xlib's own message.
  InstallX11ErrorPolicy();
  // The Direct3D side draws through X11 (GLX, MIT-SHM) or Wayland (EGL, wl_shm); SDL would try
  // other drivers too. This is an ordinary hint: SDL_VIDEODRIVER in the environment still wins,
  // for experiments.
  std::string whyNot;
  const char* driver = SessionVideoDriver(&whyNot);
  if (driver == nullptr) {
    std::fprintf(stderr, "winport: no display for windows: %s\n", whyNot.c_str());
    state = State::kFailed;
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  // Wayland buffers live in files (memfd, shared with the compositor), which a limit on file size
  // (ulimit -f) applies to. Past it the kernel sends SIGXFSZ, whose default kills the process
  // without a word, inside libdecor's or winport's own buffer set-up. Ignored, the write fails
  // with EFBIG instead, and the part that made the buffer says what failed, as Windows, which has
  // no such signal, reports a failed allocation.
  if (std::strcmp(driver, "wayland") == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    // libdecor's title-bar plugin does not check that its buffer file was made, and crashes on
    // the failure. Under such a limit the window goes without libdecor's title bar (the
    // compositor may draw one); its frames then fail alone, and say why.
    rlimit fileSize = {};
    if (getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != RLIM_INFINITY) {
      SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    }
  }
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
  // for SDL's start: SDL does not try again.
  const bool withoutBus = !SessionBusAnnounced();
  // SDL 2.26 on X11 opens an X input method at its start, and Xlib's own (the one without an
  // input-method server) parses the locale's whole Compose table then (about 6,000 lines for
  // UTF-8 locales): 13-20 ms, half of SDL's start, and SDL has no hint against it. Its table only
  // composes text, and characters come from TranslateMessage here, never from SDL's text input
  // (stopped below); key events are the same without it, dead keys included, since SDL sends the
  // keys the method filters. An empty table, for SDL's start alone, as with the bus above.
  const bool withoutCompose = std::strcmp(driver, "x11") == 0;

  int started = 0;
  {
    const VariableForSdlStart bus("DBUS_SESSION_BUS_ADDRESS", "disabled:", withoutBus);
    const VariableForSdlStart compose("XCOMPOSEFILE", "/dev/null", withoutCompose);
    // SDL's video start opens SDL's connections (x11_deadline.h).
    const X11Deadline deadline(kX11OpeningBound);
    started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (started != 0) {
    const char* shortOf = ProcessShortOf();
    std::fprintf(
        stderr,
        "winport: no display for windows: %s answered, then SDL could not start on it (%s)\n",
        std::strcmp(driver, "x11") == 0 ? "the X display" : "the Wayland compositor",
        shortOf != nullptr ? shortOf : SDL_GetError());
    state = State::kFailed;
    return false;
  }
  WatchEndingSignals();
  // A Win32 window takes no drops unless it asks for them (DragAcceptFiles, which this subset
  // does not offer). SDL would make every window a drop target (XdndAware), and answer other
  // programs' drags over it, also those whose source has gone.
  for (const Uint32 drop : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE}) {
    SDL_EventState(drop, SDL_DISABLE);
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

bool SdlVideoFailed() {
  return state == State::kFailed;
}

xcb_connection_t* SdlVideoX11Witness(int* screen) {
  *screen = witnessScreen;
  return X11Witness();
}

}  // namespace winport::window_system
