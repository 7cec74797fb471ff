// The SDL2 backend: windows are SDL windows on X11 or Wayland.
#include "sdl_window_system.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "opengl_probe.h"
#include "sdl_gl_surface.h"
#include "sdl_surface.h"
#include "wayland/wayland_session.h"
#include "wayland/wayland_shm_surface.h"
#include "x11/x11_class_hint.h"
#include "x11/x11_colormap.h"
#include "x11/x11_deadline.h"
#include "x11/x11_shm_surface.h"
#include "x11/x11_window_loss.h"
#include "x11/x11_window_manager.h"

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
    // fails at once when there is no display.
    return ShowModal(box);
  }
};

}  // namespace

WindowSystem& SdlWindowSystem() {
  static SdlSystem system;
  return system;
}

std::unique_ptr<SdlWindow> SdlWindow::Create(const SystemWindowRequest& request) {
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (request.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (request.borderless) flags |= SDL_WINDOW_BORDERLESS;
  const int x = request.defaultPosition ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : request.x;
  const int y = request.defaultPosition ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : request.y;
  const int width = AtLeastOne(request.width);
  const int height = AtLeastOne(request.height);
  // An OpenGL-capable visual when the Direct3D side could put an OpenGL context on the window, and
  // only then: such a visual makes SDL load the OpenGL library, which the reference device does
  // not use. Without one (or where the server has no such visual): a plain window.
  SDL_Window* window = nullptr;
  const bool openGl = OpenGLDeviceCouldRun();
  {
    // SDL's round trips on its connection (x11_deadline.h).
    const X11Deadline deadline(kX11OpeningBound, X11Deadline::kEverySocket);
    if (openGl) window = SDL_CreateWindow("", x, y, width, height, flags | SDL_WINDOW_OPENGL);
    if (window == nullptr) window = SDL_CreateWindow("", x, y, width, height, flags);
  }
  if (window == nullptr) {
    std::fprintf(stderr, "winport: cannot create a window: %s\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlWindow> made(new SdlWindow(request.handle, window, request.borderless));
  const NativeWindow& native = made->native_;
  if (native.kind == NativeWindow::Kind::kX11) {
    WatchX11Connection(native.x11Display);
    // WM_CLASS is read by window managers when the window is mapped, so it is set while hidden.
    SetX11ClassHint(native.x11Display, native.x11Window, request.className);
    SetX11IdentityColormap(native.x11Display, native.x11Window);
    WatchX11Window(SDL_GetWindowID(window), native.x11Window);
  } else if (native.kind == NativeWindow::Kind::kWayland) {
    WatchWaylandConnection(native.waylandDisplay);
  }
  made->className_ = request.className;
  SDL_GetWindowPosition(window, &made->x_, &made->y_);
  SDL_GetWindowSize(window, &made->width_, &made->height_);
  return made;
}

SdlWindow::SdlWindow(HWND handle, SDL_Window* window, bool borderless)
    : handle_(handle), window_(window), native_(NativeWindowOf(window)), borderless_(borderless) {
  SDL_SetWindowData(window_, kDataName, this);
}

SdlWindow::~SdlWindow() {
  *alive_ = false;
  SDL_DestroyWindow(window_);
}

SdlWindow* SdlWindow::FromId(Uint32 id) {
  SDL_Window* window = id != 0 ? SDL_GetWindowFromID(id) : nullptr;
  return window != nullptr ? static_cast<SdlWindow*>(SDL_GetWindowData(window, kDataName))
                           : nullptr;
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
  SDL_SetWindowTitle(window_, title);
}

void SdlWindow::MapOnce() {
  if (shown_) return;
  SDL_ShowWindow(window_);
  if (native_.kind == NativeWindow::Kind::kWayland) {
    // SDL makes the toplevel anew at each show.
    native_.waylandToplevel = NativeWindowOf(window_).waylandToplevel;
    SetWaylandAppId(native_.waylandDisplay, native_.waylandToplevel, className_.c_str());
  }
  shown_ = true;
}

void SdlWindow::Show() {
  MapOnce();
}

void SdlWindow::Hide() {
  if (!shown_) return;
  SDL_HideWindow(window_);
  shown_ = false;
}

void SdlWindow::MoveTo(int x, int y) {
  if (x == x_ && y == y_) return;
  SDL_SetWindowPosition(window_, x, y);
  x_ = x;
  y_ = y;
}

void SdlWindow::Resize(int width, int height) {
  width = AtLeastOne(width);
  height = AtLeastOne(height);
  if (width == width_ && height == height_) return;
  SDL_SetWindowSize(window_, width, height);
  SDL_GetWindowSize(window_, &width_, &height_);
}

void SdlWindow::Minimize() {
  MapOnce();
  SDL_MinimizeWindow(window_);
}

void SdlWindow::Maximize() {
  MapOnce();
  SDL_MaximizeWindow(window_);
}

void SdlWindow::Restore() {
  SDL_RestoreWindow(window_);
}

bool SdlWindow::SetFullScreen(bool on) {
  if (on == fullScreen_) return true;
  if (on && native_.kind == NativeWindow::Kind::kX11 &&
      X11WindowManagerRunning(native_.x11Display)) {
    // The window manager covers the screen and reports the new placement.
    MapOnce();
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    fullScreenByHand_ = false;
    fullScreen_ = true;
    return true;
  }
  if (!on && !fullScreenByHand_) {
    if (SDL_SetWindowFullscreen(window_, 0) != 0) return false;
    fullScreen_ = false;
    return true;
  }
  // Without a window manager nobody else will: no frame, at the screen's origin, its size, on top.
  // What SDL is told here is not remembered as told, so that it comes back as the window
  // system's change.
  SDL_Rect to = beforeFullScreen_;
  if (on) {
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayBounds(display, &to) != 0) return false;
    fullScreenByHand_ = true;
    beforeFullScreen_ = SDL_Rect{x_, y_, width_, height_};
  }
  fullScreen_ = on;
  SDL_SetWindowBordered(window_, on || borderless_ ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowPosition(window_, to.x, to.y);
  SDL_SetWindowSize(window_, to.w, to.h);
  if (on) SDL_RaiseWindow(window_);
  QueuePlacementReport(*this);
  return true;
}

std::unique_ptr<PixelSurface> SdlWindow::CreatePixelSurface(unsigned width, unsigned height,
                                                            std::string* whyNot) {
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
  }
  if (surface == nullptr) surface = CreateSdlSurface(window_, &sdlWhyNot);
  if (surface != nullptr && shmTooSmall) {
    std::fprintf(stderr,
                 "d3d10 winport: no shared-memory image of the back buffer's size; the reference "
                 "device shows its frames through the %s instead\n",
                 surface->Name());
  }
  if (surface == nullptr) *whyNot = x11WhyNot + "; " + waylandWhyNot + "; " + sdlWhyNot;
  return surface;
}

std::unique_ptr<GlSurface> SdlWindow::CreateGlSurface(int width, int height, bool acceptSoftware,
                                                      std::string* whyNot) {
  return CreateSdlGlSurface(window_, native_, alive_, width, height, acceptSoftware, whyNot);
}

int SdlWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 0;
}

}  // namespace winport::window_system
