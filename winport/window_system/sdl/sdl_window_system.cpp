// The SDL2 backend: windows are SDL windows on X11 or Wayland.
#include "sdl_window_system.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include "opengl_probe.h"
#include "sdl_gl_surface.h"
#include "sdl_surface.h"
#include "signal_watch.h"
#include "watched_surfaces.h"
#include "wayland/wayland_session.h"
#include "wayland/wayland_shm_surface.h"
#include "wayland_plain_window.h"
#include "x11/x11_class_hint.h"
#include "x11/x11_colormap.h"
#include "x11/x11_deadline.h"
#include "x11/x11_drop_refusal.h"
#include "x11/x11_map_watch.h"
#include "x11/x11_shm_surface.h"
#include "x11/x11_window_loss.h"
#include "x11/x11_window_manager.h"
#include "x11/x11_window_state.h"

namespace winport::window_system {
namespace {

// Exit codes of the process that shows the box.
constexpr int kShown = 0;
constexpr int kNotShown = 2;

volatile std::sig_atomic_t endRequested = 0;

void RequestEnd(int) {
  endRequested = 1;
}

// Shows the box in a child process and waits for it. SDL's box runs a loop of its own that a
// SIGINT or SIGTERM cannot leave (SDL's handler only queues SDL_QUIT), yet those signals are how a
// Linux user ends a program: while the box is up they take it down and the call returns, as if the
// box had been answered. The child leads a process group of its own, so that whatever SDL starts
// to show the box goes with it. False when the box could not be shown.
bool ShowModal(const SDL_MessageBoxData& box) {
  struct sigaction ending = {};
  ending.sa_handler = RequestEnd;
  sigemptyset(&ending.sa_mask);  // no SA_RESTART: the wait below must see EINTR
  struct sigaction previousTerm = {};
  struct sigaction previousInt = {};
  endRequested = 0;
  sigaction(SIGTERM, &ending, &previousTerm);
  sigaction(SIGINT, &ending, &previousInt);

  bool shown = false;
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    int pressed = 0;
    _exit(SDL_ShowMessageBox(&box, &pressed) == 0 ? kShown : kNotShown);
  }
  if (child < 0) {
    int pressed = 0;
    shown = SDL_ShowMessageBox(&box, &pressed) == 0;
  } else {
    // Also from here: the child may not have run setpgid yet when a signal comes.
    setpgid(child, child);
    int status = 0;
    for (;;) {
      if (endRequested) kill(-child, SIGTERM);
      if (waitpid(child, &status, 0) == child) break;
      if (errno != EINTR) break;
    }
    // A box taken down by a signal was shown: the program goes on as after an answer.
    shown = endRequested || (WIFEXITED(status) && WEXITSTATUS(status) == kShown);
  }
  sigaction(SIGTERM, &previousTerm, nullptr);
  sigaction(SIGINT, &previousInt, nullptr);
  return shown;
}

// The name under which an SDL window carries its SdlWindow (SDL_SetWindowData).
constexpr char kDataName[] = "winport.window";

// Every SdlWindow, for the X11 events that name a window by its X11 id. The thread that runs the
// windows alone touches it.
std::vector<SdlWindow*>& AllWindows() {
  static std::vector<SdlWindow*> windows;
  return windows;
}

// SDL windows cannot be empty; a zero-sized client area is a 1x1 X window.
int AtLeastOne(int length) {
  return std::max(length, 1);
}

class SdlSystem final : public WindowSystem {
 public:
  bool Start() override { return EnsureSdlVideo(); }

  std::unique_ptr<SystemWindow> CreateWindow(const SystemWindowRequest& request) override {
    return SdlWindow::Create(request);
  }

  bool UsableBounds(RECT* bounds) override {
    SDL_Rect usable;
    if (!SdlVideoRunning() || SDL_GetDisplayUsableBounds(0, &usable) != 0) return false;
    *bounds = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    return true;
  }

  bool VirtualScreenBounds(RECT* bounds) override {
    const int count = SdlVideoRunning() ? SDL_GetNumVideoDisplays() : 0;
    bool any = false;
    for (int display = 0; display < count; ++display) {
      SDL_Rect rect;
      if (SDL_GetDisplayBounds(display, &rect) != 0) continue;
      const RECT next = {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
      *bounds =
          any ? RECT{std::min(bounds->left, next.left), std::min(bounds->top, next.top),
                     std::max(bounds->right, next.right), std::max(bounds->bottom, next.bottom)}
              : next;
      any = true;
    }
    return any;
  }

  void PumpEvents() override { PumpSdlEvents(); }

  POINT CursorPosition() const override { return SdlCursorPosition(); }

  bool ShowMessageBox(SystemWindow* owner, const char* caption, const char* text) override {
    SDL_MessageBoxButtonData ok = {};
    ok.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    ok.buttonid = IDOK;
    ok.text = "OK";
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = owner != nullptr ? static_cast<SdlWindow*>(owner)->sdl() : nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = 1;
    box.buttons = &ok;
    // SDL shows the box on a display connection of its own, whether or not SDL video runs; it
    // fails at once when there is no display. Where SDL video has failed to start already, the
    // display is known to be out of reach (or gone): a box would only try again, on a server that
    // may be going away under it, so the caller writes the text out instead.
    if (SdlVideoFailed()) return false;
    return ShowModal(box);
  }
};

}  // namespace

WindowSystem& SdlWindowSystem() {
  static SdlSystem system;
  return system;
}

std::unique_ptr<SdlWindow> SdlWindow::Create(const SystemWindowRequest& request) {
  WindowSystemCall call;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (request.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (request.borderless) flags |= SDL_WINDOW_BORDERLESS;
  const int x = request.defaultPosition ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : request.x;
  const int y = request.defaultPosition ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : request.y;
  const int width = AtLeastOne(request.width);
  const int height = AtLeastOne(request.height);
  // An OpenGL-capable visual when the Direct3D side could put an OpenGL context on the window, and
  // only then: such a visual makes SDL load the OpenGL library, which the reference device does
  // not use. Without one (or where the server has no such visual): a plain window, which on
  // Wayland SDL 2.26 makes only as a Vulkan window (wayland_plain_window.h).
  SDL_Window* window = nullptr;
  const Uint32 graphics =
      OpenGLDeviceCouldRun() ? static_cast<Uint32>(SDL_WINDOW_OPENGL) : PlainWindowFlag();
  {
    // SDL's round trips on its connection (x11_deadline.h).
    const X11Deadline deadline(kX11OpeningBound, X11Deadline::kEverySocket);
    if (graphics != 0) window = SDL_CreateWindow("", x, y, width, height, flags | graphics);
    if (window == nullptr) window = SDL_CreateWindow("", x, y, width, height, flags);
  }
  if (window == nullptr) {
    std::fprintf(stderr, "winport: cannot create a window: %s\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlWindow> made(
      new SdlWindow(request.handle, window, request.borderless, request.closable));
  const NativeWindow& native = made->native_;
  if (native.kind == NativeWindow::Kind::kX11) {
    WatchX11Connection(native.x11Display);
    // WM_CLASS is read by window managers when the window is mapped, so it is set while hidden;
    // so are the hints without a close command.
    SetX11ClassHint(native.x11Display, native.x11Window, request.className);
    if (!request.closable)
      SetX11NoCloseHints(native.x11Display, native.x11Window, !request.borderless);
    SetX11IdentityColormap(native.x11Display, native.x11Window);
    WatchX11Window(SDL_GetWindowID(window), native.x11Window);
    RefuseX11Drops(native.x11Display);
    WatchSdlX11Events(native.x11Display);
  } else if (native.kind == NativeWindow::Kind::kWayland) {
    WatchWaylandConnection(native.waylandDisplay);
  }
  made->className_ = request.className;
  SDL_GetWindowPosition(window, &made->x_, &made->y_);
  SDL_GetWindowSize(window, &made->width_, &made->height_);
  return made;
}

SdlWindow::SdlWindow(HWND handle, SDL_Window* window, bool borderless, bool closable)
    : handle_(handle),
      window_(window),
      native_(NativeWindowOf(window)),
      borderless_(borderless),
      closable_(closable) {
  SDL_SetWindowData(window_, kDataName, this);
  AllWindows().push_back(this);
}

SdlWindow::~SdlWindow() {
  WindowSystemCall call;
  std::erase(AllWindows(), this);
  *alive_ = false;
  KeepHideFromWaiting();
  SDL_DestroyWindow(window_);
}

void SdlWindow::KeepHideFromWaiting() {
  if (native_.kind != NativeWindow::Kind::kX11 || !shown_) return;
  if (gone_ || !X11WindowExists(native_.x11Display, native_.x11Window)) {
    gone_ = true;
    ReleaseWaitForUnmap(native_.x11Display, native_.x11Window);
  }
}

SdlWindow* SdlWindow::FromId(Uint32 id) {
  SDL_Window* window = id != 0 ? SDL_GetWindowFromID(id) : nullptr;
  return window != nullptr ? static_cast<SdlWindow*>(SDL_GetWindowData(window, kDataName))
                           : nullptr;
}

SdlWindow* SdlWindow::FromX11Window(unsigned long x11Window) {
  for (SdlWindow* window : AllWindows()) {
    if (window->native_.kind == NativeWindow::Kind::kX11 && window->native_.x11Window == x11Window)
      return window;
  }
  return nullptr;
}

bool SdlWindow::TakeMove(int x, int y) {
  if (x == x_ && y == y_) return false;
  x_ = x;
  y_ = y;
  return true;
}

bool SdlWindow::TakeResize(int width, int height) {
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  return true;
}

void SdlWindow::SetTitle(const char* title) {
  WindowSystemCall call;
  SDL_SetWindowTitle(window_, title);
}

void SdlWindow::MapOnce() {
  if (shown_) return;
  {
    // On X11 the map is a request a window manager may sit on (x11_map_watch.h).
    int screen = 0;
    const bool onX11 = native_.kind == NativeWindow::Kind::kX11;
    const X11MapWatch watch(onX11 ? SdlVideoX11Witness(&screen) : nullptr, native_.x11Window);
    SDL_ShowWindow(window_);
  }
  if (native_.kind == NativeWindow::Kind::kWayland) {
    // SDL makes the toplevel anew at each show.
    native_.waylandToplevel = NativeWindowOf(window_).waylandToplevel;
    SetWaylandAppId(native_.waylandDisplay, native_.waylandToplevel, className_.c_str());
  }
  shown_ = true;
}

void SdlWindow::Show() {
  WindowSystemCall call;
  MapOnce();
}

void SdlWindow::Hide() {
  WindowSystemCall call;
  if (!shown_) return;
  KeepHideFromWaiting();
  SDL_HideWindow(window_);
  shown_ = false;
}

void SdlWindow::MoveTo(int x, int y) {
  WindowSystemCall call;
  if (x == x_ && y == y_) return;
  SDL_SetWindowPosition(window_, x, y);
  x_ = x;
  y_ = y;
}

void SdlWindow::Resize(int width, int height) {
  WindowSystemCall call;
  width = AtLeastOne(width);
  height = AtLeastOne(height);
  if (width == width_ && height == height_) return;
  SDL_SetWindowSize(window_, width, height);
  SDL_GetWindowSize(window_, &width_, &height_);
}

void SdlWindow::Minimize() {
  WindowSystemCall call;
  MapOnce();
  if (native_.kind == NativeWindow::Kind::kX11) {
    // SDL minimises only what it does not believe minimised already, and it may still believe so
    // of a window restored outside it (Restore) whose restoring the window manager has yet to
    // report.
    IconifyX11Window(native_.x11Display, native_.x11Window);
    return;
  }
  SDL_MinimizeWindow(window_);
}

void SdlWindow::Maximize() {
  WindowSystemCall call;
  MapOnce();
  SDL_MaximizeWindow(window_);
}

void SdlWindow::Restore() {
  WindowSystemCall call;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (native_.kind == NativeWindow::Kind::kX11 && !(flags & SDL_WINDOW_MAXIMIZED)) {
    // SDL restores only what it has seen minimised, so not a window whose minimising the window
    // manager has yet to report; and it rewrites the state of a minimised window from what it
    // knows, which leaves out full screen that SDL did not make.
    RestoreX11Window(native_.x11Display, native_.x11Window);
    return;
  }
  SDL_RestoreWindow(window_);
}

void SdlWindow::TakeStateChange() {
  if (native_.kind != NativeWindow::Kind::kX11) return;
  const bool now = X11FullScreen(native_.x11Display, native_.x11Window);
  if (now == fullScreen_) return;
  // Made full screen by another: the placement it had is the one to go back to, unless the new
  // placement was reported before the state (then none is known).
  if (now) {
    beforeFullScreen_ = SDL_Rect{x_, y_, width_, height_};
    SDL_Rect screen;
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayBounds(display, &screen) == 0 && width_ >= screen.w && height_ >= screen.h)
      beforeFullScreen_ = SDL_Rect{};
  }
  fullScreen_ = now;
  win32::WindowSystemFullScreenChanged(handle_, now);
}

void SdlWindow::SetBordered(bool bordered) {
  SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE);
  // SDL writes its borders into the same Motif hints that carry the missing close command.
  if (!closable_ && native_.kind == NativeWindow::Kind::kX11)
    SetX11NoCloseHints(native_.x11Display, native_.x11Window, bordered);
}

SDL_Rect SdlWindow::WindowedPlacement() const {
  SDL_Rect to = beforeFullScreen_;
  SDL_Rect screen;
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  if (SDL_GetDisplayBounds(display, &screen) != 0) return to;
  // SDL keeps the bounds it read at start; the X server knows the screen's size now.
  if (native_.kind == NativeWindow::Kind::kX11) {
    int width = 0;
    int height = 0;
    if (X11ScreenSize(native_.x11Display, &width, &height)) {
      screen.w = std::min(screen.w, width - screen.x);
      screen.h = std::min(screen.h, height - screen.y);
    }
  }
  // Made full screen before it had a place of its own: half the screen, in its middle.
  if (to.w <= 0 || to.h <= 0) to = SDL_Rect{0, 0, screen.w / 2, screen.h / 2};
  // As Windows moves a window back onto a smaller desktop: onto the screen, its top left corner
  // first; the size is kept.
  to.x = std::max(screen.x, std::min(to.x, screen.x + screen.w - to.w));
  to.y = std::max(screen.y, std::min(to.y, screen.y + screen.h - to.h));
  return to;
}

bool SdlWindow::SetFullScreen(bool on) {
  WindowSystemCall call;
  if (on == fullScreen_) return true;
  if (native_.kind == NativeWindow::Kind::kWayland) {
    // The compositor covers the output (xdg_toplevel.set_fullscreen) and sends the new size; a
    // Wayland client cannot place itself.
    MapOnce();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    fullScreen_ = on;
    WaitForWaylandConfigure(on);
    return true;
  }
  if (on) beforeFullScreen_ = SDL_Rect{x_, y_, width_, height_};
  if (native_.kind == NativeWindow::Kind::kX11 && X11WindowManagerRunning(native_.x11Display)) {
    if (!shown_) {
      // A window manager reads the state of a window it has not mapped yet from its property.
      WriteX11FullScreen(native_.x11Display, native_.x11Window, on);
      fullScreen_ = on;
      return true;
    }
    // The window manager covers the screen and reports the new placement. SDL is not asked: it
    // would take full screen back when the window is minimised and forget a state that others
    // made.
    if (!RequestX11FullScreen(native_.x11Display, native_.x11Window, on)) {
      // A window manager that started under a full-screen window may hold it otherwise than its
      // state says (fvwm keeps it as found and answers no request about the state): then the
      // window is switched by hand, through the placement requests the window manager does take.
      SetFullScreenByHand(on, true);
      return true;
    }
    fullScreen_ = on;
    // The window manager gives back the size it knew before, which is the screen's when the
    // window was full screen before the window manager started; so the windowed size is asked
    // for too (the same, otherwise), when known. Not the place: SDL offsets a move by the frame,
    // which the window manager has yet to give back, and the window manager keeps the place on the
    // screen.
    if (!on && beforeFullScreen_.w > 0 && beforeFullScreen_.h > 0) {
      const SDL_Rect to = WindowedPlacement();
      SDL_SetWindowSize(window_, to.w, to.h);
    }
    return true;
  }
  SetFullScreenByHand(on, false);
  return true;
}

void SdlWindow::WaitForWaylandConfigure(bool on) {
  // The compositor answers with a configure of the new size, which SDL takes among its events
  // (they stay queued for the upcalls). Waited for, with a bound, so that the window has switched
  // when the call returns, as on Windows, and so that a window is not switched again (or
  // destroyed) while SDL's decorations are still on their way to the last switch.
  SDL_Rect screen;
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  if (SDL_GetDisplayBounds(display, &screen) != 0) return;
  const Uint64 deadline = SDL_GetTicks64() + 1000;
  for (;;) {
    SDL_PumpEvents();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const bool covers = width == screen.w && height == screen.h;
    if (covers == on || SDL_GetTicks64() >= deadline) return;
    SDL_Delay(1);
  }
}

void SdlWindow::SetFullScreenByHand(bool on, bool managed) {
  // Without a window manager nobody else will: no frame, at the screen's origin, its size, on top.
  // What SDL is told here is not remembered as told, so that it comes back as the window
  // system's change.
  SDL_Rect to;
  if (on) {
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayBounds(display, &to) != 0) to = SDL_Rect{0, 0, width_, height_};
    if (native_.kind == NativeWindow::Kind::kX11) {
      int width = 0;
      int height = 0;
      if (X11ScreenSize(native_.x11Display, &width, &height)) {
        to.w = std::min(to.w, width - to.x);
        to.h = std::min(to.h, height - to.y);
      }
    }
  } else {
    to = WindowedPlacement();
  }
  // The state is written where EWMH keeps it, for other clients and a window manager that starts
  // later.
  if (native_.kind == NativeWindow::Kind::kX11) {
    WriteX11FullScreen(native_.x11Display, native_.x11Window, on);
    if (!managed) {
      // SDL takes the frame's new extents from their property's change, among its events.
      ClearX11FrameExtents(native_.x11Display, native_.x11Window);
      SDL_PumpEvents();
    }
  }
  fullScreen_ = on;
  SetBordered(!on && !borderless_);
  SDL_SetWindowPosition(window_, to.x, to.y);
  SDL_SetWindowSize(window_, to.w, to.h);
  if (on) SDL_RaiseWindow(window_);
  QueuePlacementReport(*this);
}

std::unique_ptr<PixelSurface> SdlWindow::CreatePixelSurface(unsigned width, unsigned height,
                                                            std::string* whyNot) {
  WindowSystemCall call;
  std::string x11WhyNot = "the window is not an X11 window";
  std::string waylandWhyNot = "the window is not a Wayland window";
  std::string sdlWhyNot;
  std::unique_ptr<PixelSurface> surface;
  // The server may take shared memory and still the system refuse segments of a frame's size
  // (a small kernel.shmmax, a limit on the address space): then the shared images cannot be had
  // at all, and SDL's window surface is the way to the screen, as on a server without MIT-SHM.
  bool shmTooSmall = false;
  if (native_.kind == NativeWindow::Kind::kX11) {
    surface = CreateX11ShmSurface(native_.x11Display, native_.x11Window, &x11WhyNot);
    if (surface != nullptr && !surface->Acquire(width, height).pixels) {
      x11WhyNot = "no shared-memory image of the back buffer's size";
      shmTooSmall = true;
      surface.reset();
    }
  } else if (native_.kind == NativeWindow::Kind::kWayland) {
    surface =
        CreateWaylandShmSurface(native_.waylandDisplay, native_.waylandSurface, &waylandWhyNot);
    // Its buffers are files: a limit on file size (ulimit -f) can refuse every one of them.
    if (surface != nullptr && !surface->Acquire(width, height).pixels) {
      waylandWhyNot = "no wl_shm buffer of the back buffer's size";
      rlimit fileSize = {};
      if (getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != RLIM_INFINITY)
        waylandWhyNot += " (the process's limit on file size, ulimit -f, is below it)";
      surface.reset();
    }
  }
  if (surface == nullptr) surface = CreateSdlSurface(window_, &sdlWhyNot);
  if (surface != nullptr && shmTooSmall) {
    std::fprintf(stderr,
                 "d3d10 winport: no shared-memory image of the back buffer's size; the reference "
                 "device shows its frames through the %s instead\n",
                 surface->Name());
  }
  if (surface == nullptr) {
    *whyNot = x11WhyNot + "; " + waylandWhyNot + "; " + sdlWhyNot;
    return nullptr;
  }
  return std::make_unique<WatchedPixelSurface>(std::move(surface));
}

std::unique_ptr<GlSurface> SdlWindow::CreateGlSurface(int width, int height, bool acceptSoftware,
                                                      std::string* whyNot) {
  WindowSystemCall call;
  std::unique_ptr<GlSurface> surface =
      CreateSdlGlSurface(window_, native_, alive_, width, height, acceptSoftware, whyNot);
  if (surface == nullptr) return nullptr;
  return std::make_unique<WatchedGlSurface>(std::move(surface));
}

void SdlWindow::WaitForEvents(std::chrono::microseconds bound) {
  // Waits on the display's connection (SDL's X11 and Wayland drivers poll it) and leaves what
  // comes in SDL's queue, for the next PumpEvents. Whole milliseconds, rounded up.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(bound).count();
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max<long long>(milliseconds, 1)));
}

int SdlWindow::RefreshRate() const {
  WindowSystemCall call;
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 0;
}

}  // namespace winport::window_system
