#include "gl_drawable.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <map>

#include "../internal/sdl_window.h"
#include "gl_lookup.h"

// Last: Xlib's macros (None, Bool, Status...) must not meet Windows headers. Types only; GLX is
// reached through SDL_GL_GetProcAddress like the rest of GL.
#include <GL/glx.h>

namespace winport::d3d10 {
namespace {

class SdlWindowDrawable final : public GlDrawable {
 public:
  explicit SdlWindowDrawable(SDL_Window* window) : window_(window) {}

  // Making a context current costs SDL an XSync, so it is done only when it is not current.
  bool MakeCurrent(SDL_GLContext context) override {
    if (SDL_GL_GetCurrentContext() == context) return true;
    return SDL_GL_MakeCurrent(window_, context) == 0;
  }
  void Follow(int, int) override {}
  void Swap() override { SDL_GL_SwapWindow(window_); }
  void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }

 private:
  SDL_Window* const window_;
};

struct GlxFunctions {
  decltype(&glXMakeCurrent) makeCurrent = nullptr;
  decltype(&glXSwapBuffers) swapBuffers = nullptr;
  decltype(&glXGetCurrentContext) getCurrentContext = nullptr;
  decltype(&glXGetCurrentDrawable) getCurrentDrawable = nullptr;
  PFNGLXSWAPINTERVALEXTPROC swapIntervalExt = nullptr;
  PFNGLXSWAPINTERVALMESAPROC swapIntervalMesa = nullptr;

  // GLX hands out an entry point for any name it knows, whether the screen offers the extension
  // or not: the swap controls are taken only where the screen lists them.
  bool Load(Display* display, int screen) {
    makeCurrent = LookUp<decltype(makeCurrent)>("glXMakeCurrent");
    swapBuffers = LookUp<decltype(swapBuffers)>("glXSwapBuffers");
    getCurrentContext = LookUp<decltype(getCurrentContext)>("glXGetCurrentContext");
    getCurrentDrawable = LookUp<decltype(getCurrentDrawable)>("glXGetCurrentDrawable");
    const auto queryExtensions =
        LookUp<decltype(&glXQueryExtensionsString)>("glXQueryExtensionsString");
    const char* extensions =
        queryExtensions != nullptr ? queryExtensions(display, screen) : nullptr;
    if (HasExtension(extensions, "GLX_EXT_swap_control")) {
      swapIntervalExt = LookUp<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT");
    }
    if (HasExtension(extensions, "GLX_MESA_swap_control")) {
      swapIntervalMesa = LookUp<PFNGLXSWAPINTERVALMESAPROC>("glXSwapIntervalMESA");
    }
    return makeCurrent != nullptr && swapBuffers != nullptr && getCurrentContext != nullptr &&
           getCurrentDrawable != nullptr;
  }
};

// The child of one window, shared by every OpenGL swap chain on it: Windows shows whichever
// presented last, as it does here when all of them swap into the one child. Shared also across
// ResizeBuffers, whose new presenter comes before the old one goes.
class X11Child {
 public:
  X11Child(HWND window, Display* display, ::Window child, int width, int height)
      : window_(window), display_(display), child_(child), width_(width), height_(height) {}

  X11Child(const X11Child&) = delete;
  X11Child& operator=(const X11Child&) = delete;

  // With the window gone, the child went with its parent (and SDL may have closed the display).
  // Otherwise, once the server has taken the destruction no error about the child can come any
  // more, and its entry among the windows whose errors are passed over is free again.
  ~X11Child() {
    if (!IsWindow(window_)) return;
    XDestroyWindow(display_, child_);
    XSync(display_, False);
    win32::UnwatchX11Child(child_);
  }

  HWND window() const { return window_; }
  Display* display() const { return display_; }
  ::Window id() const { return child_; }

  // No round trip: GL asks the server for the size after the request is on its way, on the
  // same connection, so it sees the new size.
  void Follow(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_) return;
    XResizeWindow(display_, child_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    width_ = width;
    height_ = height;
  }

 private:
  const HWND window_;
  Display* const display_;
  const ::Window child_;
  int width_;
  int height_;
};

// By SDL window id, which SDL never gives out twice.
std::map<Uint32, std::weak_ptr<X11Child>> childOf;

class X11ChildDrawable final : public GlDrawable {
 public:
  X11ChildDrawable(std::shared_ptr<X11Child> child, const GlxFunctions& glx)
      : child_(std::move(child)), glx_(glx) {}

  ~X11ChildDrawable() override {
    if (IsWindow(child_->window()) && glx_.getCurrentDrawable() == child_->id()) {
      glx_.makeCurrent(child_->display(), 0, nullptr);
    }
  }

  // SDL keeps its own record of the current context and window, which this leaves behind: SDL
  // then believes the context current on the program's window, and only ever releases it.
  bool MakeCurrent(SDL_GLContext context) override {
    const auto glxContext = static_cast<GLXContext>(context);
    if (glx_.getCurrentContext() == glxContext && glx_.getCurrentDrawable() == child_->id())
      return true;
    return glx_.makeCurrent(child_->display(), child_->id(), glxContext) == True;
  }

  void Follow(int width, int height) override { child_->Follow(width, height); }

  void Swap() override { glx_.swapBuffers(child_->display(), child_->id()); }

  // The EXT function names the drawable; SDL's would name the program's window instead.
  void SetSwapInterval(int interval) override {
    if (glx_.swapIntervalExt != nullptr) {
      glx_.swapIntervalExt(child_->display(), child_->id(), interval);
    } else if (glx_.swapIntervalMesa != nullptr) {
      glx_.swapIntervalMesa(static_cast<unsigned>(interval));
    }
  }

 private:
  const std::shared_ptr<X11Child> child_;
  const GlxFunctions glx_;
};

// The window's child, made when the window has none yet; nullptr with the reason in SDL_GetError.
std::shared_ptr<X11Child> ChildFor(HWND window, SDL_Window* sdlWindow, Display* display,
                                   ::Window parent, const XWindowAttributes& attributes, int width,
                                   int height) {
  const Uint32 id = SDL_GetWindowID(sdlWindow);
  if (const auto found = childOf.find(id); found != childOf.end()) {
    if (std::shared_ptr<X11Child> child = found->second.lock()) return child;
  }
  // Windows since gone, or left without an OpenGL swap chain.
  std::erase_if(childOf, [](const auto& entry) { return entry.second.expired(); });

  width = std::max(width, 1);
  height = std::max(height, 1);
  XSetWindowAttributes set = {};
  // No background: the server never paints the child over a frame.
  set.background_pixmap = 0;
  set.border_pixel = 0;
  // It shows what the contexts draw, so it has the visual SDL chose for their window, and that
  // window's colormap (which a 16-bit DirectColor visual needs corrected).
  set.colormap = attributes.colormap;
  // Selecting no input, the child passes the pointer and keys on to the program's window, which
  // has selected them. Exposures go to the child alone; the Win32 side makes them the window's.
  set.event_mask = ExposureMask;
  const ::Window made = XCreateWindow(
      display, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
      attributes.depth, InputOutput, attributes.visual,
      CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &set);
  if (made == 0) {
    SDL_SetError("no child window for OpenGL");
    return nullptr;
  }
  win32::WatchX11Child(sdlWindow, made);
  XMapWindow(display, made);
  auto child = std::make_shared<X11Child>(window, display, made, width, height);
  childOf[id] = child;
  return child;
}

std::unique_ptr<GlDrawable> MakeX11ChildDrawable(HWND window, SDL_Window* sdlWindow,
                                                 const SDL_SysWMinfo& info, SDL_GLContext context,
                                                 int width, int height) {
  Display* display = info.info.x11.display;
  const ::Window parent = info.info.x11.window;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, parent, &attributes) == 0) {
    SDL_SetError("the window's X11 attributes cannot be read");
    return nullptr;
  }
  GlxFunctions glx;
  if (!glx.Load(display, XScreenNumberOfScreen(attributes.screen))) {
    SDL_SetError("the OpenGL library has no GLX");
    return nullptr;
  }
  std::shared_ptr<X11Child> child =
      ChildFor(window, sdlWindow, display, parent, attributes, width, height);
  if (child == nullptr) return nullptr;
  child->Follow(width, height);
  auto drawable = std::make_unique<X11ChildDrawable>(std::move(child), glx);
  if (!drawable->MakeCurrent(context)) {
    SDL_SetError("the OpenGL context cannot be made current on its child window");
    return nullptr;
  }
  return drawable;
}

}  // namespace

std::unique_ptr<GlDrawable> MakeGlDrawable(HWND window, SDL_Window* sdlWindow,
                                           SDL_GLContext context, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  const bool onX11 =
      SDL_GetWindowWMInfo(sdlWindow, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
  const auto getCurrentContext = LookUp<decltype(&glXGetCurrentContext)>("glXGetCurrentContext");
  // SDL can make EGL contexts on X11 too, when asked; those stay on the window.
  const bool glx = getCurrentContext != nullptr &&
                   getCurrentContext() == static_cast<GLXContext>(context) && context != nullptr;
  if (onX11 && glx) return MakeX11ChildDrawable(window, sdlWindow, info, context, width, height);
  return std::make_unique<SdlWindowDrawable>(sdlWindow);
}

}  // namespace winport::d3d10
