#include "sdl_gl_surface.h"

#include "egl_renderer.h"
#include "opengl_probe.h"
#include "x11/mesa_quirks.h"
#include "x11/x11_gl_child.h"
#include "x11/x11_glx.h"

namespace winport::window_system {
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

class SdlGlSurface final : public GlSurface {
 public:
  explicit SdlGlSurface(std::shared_ptr<const bool> alive) : alive_(std::move(alive)) {}

  // The window may be gone by now: SDL_DestroyWindow left no context current on it, and the
  // library reference taken in Initialise keeps SDL's GLX state alive so that the context can
  // still be deleted (SDL drops that state with the last OpenGL window, after which
  // SDL_GL_DeleteContext does nothing). Deleting the context deletes what the device made in it.
  ~SdlGlSurface() override {
    drawable_.reset();  // released from the context first
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (holdsLibrary_) SDL_GL_UnloadLibrary();
  }

  bool Initialise(SDL_Window* window, const NativeWindow& native, int width, int height,
                  bool acceptSoftware, std::string* whyNot) {
    // Decided from what the display offers before anything loads the OpenGL driver, which on a
    // machine without a GPU would cost far more than the reference device that takes over.
    const OpenGLSupport& support = ProbeOpenGL();
    if (!support.available) {
      *whyNot = std::string("no OpenGL here: ") + support.whyNot;
      return false;
    }
    if (!support.hardware && !acceptSoftware) {
      *whyNot = std::string("no hardware OpenGL here: ") + support.whyNot;
      return false;
    }
    if (!support.hardware && AddressSpaceLimited()) {
      *whyNot =
          "the address space is limited (ulimit -v), under which Mesa's software renderer fails "
          "to load or crashes";
      return false;
    }
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) {
      // The window was made plain where the X server has no GLX visual (or SDL could not load
      // EGL for a Wayland window).
      *whyNot = "the window has no OpenGL visual (is GLX missing from the X server, or EGL?)";
      return false;
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      *whyNot = SDL_GetError();
      return false;
    }
    holdsLibrary_ = true;
    context_ = SDL_GL_CreateContext(window);  // and makes it current
    if (context_ == nullptr) {
      *whyNot = SDL_GetError();
      return false;
    }
    // SDL makes the context with GLX on X11 and with EGL on Wayland (and on X11 when asked).
    glx_ = IsGlxContext(context_);
    if (native.kind == NativeWindow::Kind::kX11 && glx_) {
      drawable_ = MakeX11ChildDrawable(alive_, SDL_GetWindowID(window), native.x11Display,
                                       native.x11Window, context_, width, height, whyNot);
      if (drawable_ == nullptr) return false;
    } else {
      drawable_ = std::make_unique<SdlWindowDrawable>(window);
    }
    return true;
  }

  void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }

  bool MakeCurrent() override { return *alive_ && drawable_->MakeCurrent(context_); }
  void Follow(int width, int height) override {
    if (*alive_) drawable_->Follow(width, height);
  }
  void Swap() override {
    if (*alive_) drawable_->Swap();
  }
  void SetSwapInterval(int interval) override {
    if (*alive_) drawable_->SetSwapInterval(interval);
  }

  const char* SoftwareReason() override {
    return glx_ ? GlxSoftwareReason(context_) : EglSoftwareReason(context_);
  }

 private:
  const std::shared_ptr<const bool> alive_;
  bool holdsLibrary_ = false;
  SDL_GLContext context_ = nullptr;
  bool glx_ = false;
  std::unique_ptr<GlDrawable> drawable_;
};

}  // namespace

std::unique_ptr<GlSurface> CreateSdlGlSurface(SDL_Window* window, const NativeWindow& native,
                                              std::shared_ptr<const bool> alive, int width,
                                              int height, bool acceptSoftware,
                                              std::string* whyNot) {
  auto surface = std::make_unique<SdlGlSurface>(std::move(alive));
  if (!surface->Initialise(window, native, width, height, acceptSoftware, whyNot)) return nullptr;
  return surface;
}

}  // namespace winport::window_system
