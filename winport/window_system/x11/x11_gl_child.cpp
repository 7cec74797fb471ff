#include "x11_gl_child.h"

#include <algorithm>
#include <map>

#include "sdl/gl_lookup.h"
#include "x11_window_loss.h"

// Last: Xlib's macros (None, Bool, Status...) must not meet Windows headers. Types only; GLX is
// reached through SDL_GL_GetProcAddress like the rest of GL.
#include <GL/glx.h>

namespace winport::window_system {
namespace {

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
  X11Child(std::shared_ptr<const bool> alive, Display* display, ::Window child, int width,
           int height)
      : alive_(std::move(alive)),
        display_(display),
        child_(child),
        width_(width),
        height_(height) {}

  X11Child(const X11Child&) = delete;
  X11Child& operator=(const X11Child&) = delete;

  // With the window gone, the child went with its parent (and SDL may have closed the display).
  // Otherwise, once the server has taken the destruction no error about the child can come any
  // more, and its entry among the windows whose errors are passed over is free again.
  ~X11Child() {
    if (!*alive_) return;
    XDestroyWindow(display_, child_);
    XSync(display_, False);
    UnwatchX11Child(child_);
  }

  bool alive() const { return *alive_; }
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
  const std::shared_ptr<const bool> alive_;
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
    if (child_->alive() && glx_.getCurrentDrawable() == child_->id()) {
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

// The window's child, made when the window has none yet; nullptr when it cannot be made.
std::shared_ptr<X11Child> ChildFor(const std::shared_ptr<const bool>& alive, Uint32 id,
                                   Display* display, ::Window parent,
                                   const XWindowAttributes& attributes, int width, int height) {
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
  if (made == 0) return nullptr;
  WatchX11Child(id, made);
  XMapWindow(display, made);
  auto child = std::make_shared<X11Child>(alive, display, made, width, height);
  childOf[id] = child;
  return child;
}

}  // namespace

std::unique_ptr<GlDrawable> MakeX11ChildDrawable(std::shared_ptr<const bool> alive, Uint32 sdlId,
                                                 Display* display, ::Window parent,
                                                 SDL_GLContext context, int width, int height,
                                                 std::string* whyNot) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, parent, &attributes) == 0) {
    *whyNot = "the window's X11 attributes cannot be read";
    return nullptr;
  }
  GlxFunctions glx;
  if (!glx.Load(display, XScreenNumberOfScreen(attributes.screen))) {
    *whyNot = "the OpenGL library has no GLX";
    return nullptr;
  }
  std::shared_ptr<X11Child> child =
      ChildFor(alive, sdlId, display, parent, attributes, width, height);
  if (child == nullptr) {
    *whyNot = "no child window for OpenGL";
    return nullptr;
  }
  child->Follow(width, height);
  auto drawable = std::make_unique<X11ChildDrawable>(std::move(child), glx);
  if (!drawable->MakeCurrent(context)) {
    *whyNot = "the OpenGL context cannot be made current on its child window";
    return nullptr;
  }
  return drawable;
}

}  // namespace winport::window_system
