// The hardware driver type's presenter: the back buffer lives in an OpenGL context on the window,
// which the window system makes and keeps (window_system/gl_surface.h).
//
// Setting: WINPORT_ALLOW_SOFTWARE_RENDERER=1 in the environment makes it accept a software OpenGL
// renderer (Mesa's llvmpipe, softpipe, swrast; an indirect GLX context). Without it such a
// renderer is not hardware and creation fails with DXGI_ERROR_UNSUPPORTED, as Direct3D does on a
// machine without a capable GPU, and programs fall back to the reference device. Tests and
// benchmarks set it to run this device on machines with no GPU (e.g. Xvfb on Mesa llvmpipe).
// Where the display cannot give hardware rendering at all (opengl_probe.h), creation fails
// so before loading the OpenGL driver; elsewhere the renderer the driver names decides.
//
// Where the back buffer is: while the client area has the back buffer's size, it is the window's
// own back buffer (the default framebuffer), so a frame is a glClear and a swap, nothing more.
// When the sizes differ, it is a renderbuffer of the back buffer's size that Present stretches
// onto the window with glBlitFramebuffer. A Clear picks its target from the client size at that
// moment (GetClientRect, which the Win32 side answers from its own state, never asking the X
// server).
//
// The only thing that writes the back buffer is a clear of every texel, so its content is always
// one colour: the last clear's. Where GL loses the content (the window's back buffer after a swap
// is undefined; a resize moves the back buffer between the window and the renderbuffer), it is
// restored exactly by clearing again, instead of copying pixels around on every frame.
#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "formats.h"
#include "opengl_functions.h"
#include "presenter.h"
#include "settings/settings.h"
#include "win32/dxgi_services.h"
#include "window_system/gl_surface.h"
#include "window_system/window_system_call.h"

namespace winport::d3d10 {

namespace {

bool SoftwareRendererAllowed() {
  return ReadSwitch("ALLOW_SOFTWARE_RENDERER");
}

bool ContainsIgnoringCase(const char* text, const char* word) {
  const std::size_t length = std::strlen(word);
  for (const char* at = text; *at != '\0'; ++at) {
    std::size_t i = 0;
    while (i < length && at[i] != '\0' &&
           std::tolower(static_cast<unsigned char>(at[i])) == static_cast<unsigned char>(word[i])) {
      ++i;
    }
    if (i == length) return true;
  }
  return false;
}

// Mesa names its rasterisers in GL_RENDERER ("llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
// "Software Rasterizer" from the classic swrast); zink on lavapipe reports "zink (llvmpipe ...)".
bool IsSoftwareRendererName(const char* renderer) {
  static constexpr const char* kSoftwareNames[] = {"llvmpipe", "softpipe", "swrast", "software"};
  return std::any_of(std::begin(kSoftwareNames), std::end(kSoftwareNames),
                     [renderer](const char* name) { return ContainsIgnoringCase(renderer, name); });
}

// The framebuffer objects and glBlitFramebuffer: core since GL 3.0, or ARB_framebuffer_object.
bool HasFramebufferBlit(const OpenGLFunctions& gl) {
  const char* version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
  int major = 0;
  int minor = 0;
  // Desktop GL's version string starts with the number; "OpenGL ES ..." does not match.
  if (version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2 && major >= 3) {
    return true;
  }
  return window_system::HasExtension(reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS)),
                                     "GL_ARB_framebuffer_object");
}

class OpenGLPresenter final : public Presenter {
 public:
  OpenGLPresenter(HWND window, UINT width, UINT height, GLenum readFormat)
      : window_(window),
        width_(static_cast<GLsizei>(width)),
        height_(static_cast<GLsizei>(height)),
        readFormat_(readFormat) {}

  OpenGLPresenter(const OpenGLPresenter&) = delete;
  OpenGLPresenter& operator=(const OpenGLPresenter&) = delete;

  // S_OK, or DXGI_ERROR_UNSUPPORTED with the reason in `whyNot`. Deleting the surface (with
  // the presenter) deletes the context and with it the renderbuffer and framebuffer.
  HRESULT Initialise(window_system::SystemWindow& window, std::string* whyNot) {
    RECT client;
    if (!GetClientRect(window_, &client)) {
      *whyNot = "the window is gone";
      return DXGI_ERROR_UNSUPPORTED;
    }
    glWidth_ = client.right - client.left;
    glHeight_ = client.bottom - client.top;
    // Making the context current gives GL the drawable's size of this moment.
    surface_ = window.CreateGlSurface(glWidth_, glHeight_, SoftwareRendererAllowed(), whyNot);
    if (surface_ == nullptr) return DXGI_ERROR_UNSUPPORTED;
    if (!gl_.Load(*surface_, whyNot)) return DXGI_ERROR_UNSUPPORTED;

    const char* renderer = reinterpret_cast<const char*>(gl_.glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(gl_.glGetString(GL_VENDOR));
    if (renderer == nullptr || vendor == nullptr) {
      *whyNot = "the OpenGL context names no renderer";
      return DXGI_ERROR_UNSUPPORTED;
    }
    const char* softwareReason = surface_->SoftwareReason();
    if (softwareReason == nullptr && IsSoftwareRendererName(renderer)) {
      softwareReason = "a software rasteriser";
    }
    if (softwareReason != nullptr && !SoftwareRendererAllowed()) {
      *whyNot = std::string("OpenGL renderer \"") + renderer + "\" (" + vendor + ") is " +
                softwareReason + ", not hardware; WINPORT_ALLOW_SOFTWARE_RENDERER=1 accepts it";
      return DXGI_ERROR_UNSUPPORTED;
    }
    if (!HasFramebufferBlit(gl_)) {
      *whyNot =
          std::string("OpenGL renderer \"") + renderer + "\" has no framebuffer objects (GL 3.0)";
      return DXGI_ERROR_UNSUPPORTED;
    }
    description_ = std::string("hardware (OpenGL, ") + renderer + ")";

    // Mesa's software GLX and some drivers offer no swap control; they do not wait anyway.
    surface_->SetSwapInterval(0);
    swapInterval_ = 0;
    gl_.glDisable(GL_DITHER);  // a clear must give every texel exactly the clear colour
    InspectWindowFramebuffer();
    return S_OK;
  }

  // The colour is what the texels store (an _SRGB view's encoding is done by the device).
  void Clear(const FLOAT rgba[4]) override {
    const window_system::WindowSystemCall call;
    // Rounded here by Direct3D's rule and handed to GL as the exact 8-bit value, which GL's own
    // rounding (ties to even, on Mesa) keeps: the two devices then store the same bytes.
    for (int i = 0; i < 4; ++i) colour_[i] = UnormByte(rgba[i]) / 255.0f;
    const Target target = CurrentTarget();
    if (target.where == Where::kNowhere) {
      // The window is gone, and with it any surface to make the context current on; the colour
      // is kept, so Read still answers what the back buffer holds.
      holder_ = Where::kNowhere;
      return;
    }
    ClearInto(target);
  }

  void Present(UINT syncInterval) override {
    const window_system::WindowSystemCall call;
    const Target target = CurrentTarget();
    if (target.where == Where::kNowhere || !MakeCurrent()) return;
    const int interval = static_cast<int>(std::min(syncInterval, 4u));
    if (interval != swapInterval_) {
      surface_->SetSwapInterval(interval);
      swapInterval_ = interval;
    }
    UseWindowFramebuffer(target);
    if (holder_ != target.where || (holder_ == Where::kWindow && windowStale_)) ClearInto(target);
    if (holder_ == Where::kOffscreen) {
      Bind(Binding::kBlit);
      gl_.glBlitFramebuffer(0, 0, width_, height_, 0, 0, target.width, target.height,
                            GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    Swap();
  }

  const char* Describe() const override { return description_.c_str(); }

  void Read(void* texels) override {
    const window_system::WindowSystemCall call;
    const Target target = CurrentTarget();
    if (target.where == Where::kNowhere || !MakeCurrent()) {
      FillWithColour(texels);
      return;
    }
    if (target.where == Where::kWindow && holder_ != Where::kOffscreen) {
      UseWindowFramebuffer(target);
    }
    const bool held =
        holder_ == Where::kOffscreen ||
        (holder_ == Where::kWindow && target.where == Where::kWindow && !windowStale_);
    if (!held) ClearInto(target);

    const bool fromWindow = holder_ == Where::kWindow;
    Bind(fromWindow ? Binding::kWindow : Binding::kOffscreen);
    gl_.glReadBuffer(fromWindow ? GL_BACK : GL_COLOR_ATTACHMENT0);
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.glReadPixels(0, 0, width_, height_, readFormat_, GL_UNSIGNED_BYTE, texels);

    // GL's rows run bottom-up; the back buffer's run top-down.
    auto* bytes = static_cast<unsigned char*>(texels);
    const std::size_t pitch = static_cast<std::size_t>(width_) * 4;
    for (GLsizei top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(bytes + top * pitch, bytes + (top + 1) * pitch, bytes + bottom * pitch);
    }
    // A window framebuffer without alpha reads back as opaque; the back buffer's alpha is the
    // clear's (both formats keep alpha in the fourth byte).
    if (fromWindow && !windowHasAlpha_) {
      const unsigned char alpha = UnormByte(colour_[3]);
      for (std::size_t at = 3; at < pitch * static_cast<std::size_t>(height_); at += 4) {
        bytes[at] = alpha;
      }
    }
  }

 private:
  enum class Where { kNowhere, kWindow, kOffscreen };

  struct Target {
    Where where;
    GLint width;
    GLint height;
  };

  // Where the back buffer belongs now, from the client size the Win32 side keeps, which the
  // drawable follows.
  Target CurrentTarget() {
    RECT client;
    if (!GetClientRect(window_, &client)) return {Where::kNowhere, 0, 0};
    const GLint width = client.right - client.left;
    const GLint height = client.bottom - client.top;
    surface_->Follow(width, height);
    const bool fits = windowCanHold_ && width == width_ && height == height_;
    return {fits ? Where::kWindow : Where::kOffscreen, width, height};
  }

  // Another presenter's context may be current (one per swap chain, all on this thread).
  bool MakeCurrent() { return surface_->MakeCurrent(); }

  // Called before each use of the window's framebuffer, while the context is current.
  //
  // GL learns a window's new size when it looks at the window again, and Mesa's software GLX
  // looks only after a swap: its first use of the window's framebuffer after a swap takes the
  // window's size from the X server and keeps it until the next swap. In a frame loop the resize
  // comes between a swap and the next frame, and is seen in time. But when the framebuffer was
  // used since the last swap (created, cleared, read) and the window was resized after that, GL
  // would draw this frame at the old size. Then one extra swap, once per such resize, makes GL
  // look again; it shows the window's back buffer as it was, which the right frame replaces at
  // once.
  void UseWindowFramebuffer(const Target& target) {
    if (!glSizeFresh_ && (target.width != glWidth_ || target.height != glHeight_)) Swap();
    if (glSizeFresh_) {
      glWidth_ = target.width;
      glHeight_ = target.height;
      glSizeFresh_ = false;
    }
  }

  // After a swap the window's back buffer is undefined, as GL has it.
  void Swap() {
    surface_->Swap();
    glSizeFresh_ = true;
    if (holder_ == Where::kWindow) windowStale_ = true;
  }

  // Work on the renderbuffer binds it for both drawing and reading: GL validates the window's
  // framebuffer whenever it is bound either way, and that counts as a use of it (see
  // UseWindowFramebuffer).
  enum class Binding { kWindow, kOffscreen, kBlit };
  void Bind(Binding binding) {
    if (binding_ == binding) return;
    switch (binding) {
      case Binding::kWindow:
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        break;
      case Binding::kOffscreen:
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        break;
      case Binding::kBlit:
        gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        break;
    }
    binding_ = binding;
  }

  void ClearInto(const Target& target) {
    if (!MakeCurrent()) return;
    Where where = target.where;
    if (where == Where::kOffscreen && !EnsureOffscreen()) where = Where::kWindow;
    if (where == Where::kWindow) UseWindowFramebuffer(target);
    Bind(where == Where::kOffscreen ? Binding::kOffscreen : Binding::kWindow);
    gl_.glClearColor(colour_[0], colour_[1], colour_[2], colour_[3]);
    gl_.glClear(GL_COLOR_BUFFER_BIT);
    holder_ = where;
    windowStale_ = false;
  }

  // The renderbuffer of the back buffer's size, made the first time the sizes differ and kept.
  bool EnsureOffscreen() {
    if (framebuffer_ != 0) return true;
    if (offscreenFailed_) return false;
    gl_.glGenRenderbuffers(1, &renderbuffer_);
    gl_.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    gl_.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    gl_.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl_.glGenFramebuffers(1, &framebuffer_);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    binding_ = Binding::kOffscreen;
    gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffer_);
    const GLenum status = gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;

    std::fprintf(stderr,
                 "d3d10 winport: no %dx%d OpenGL renderbuffer (status 0x%x); the back buffer "
                 "stays in the window, unstretched\n",
                 width_, height_, status);
    Bind(Binding::kWindow);
    gl_.glDeleteFramebuffers(1, &framebuffer_);
    gl_.glDeleteRenderbuffers(1, &renderbuffer_);
    framebuffer_ = 0;
    renderbuffer_ = 0;
    offscreenFailed_ = true;
    return false;
  }

  // Whether the window's own back buffer can hold the back buffer texel for texel: 8 bits per
  // colour channel exactly (a 16-bit or 30-bit visual would round the colours differently).
  void InspectWindowFramebuffer() {
    GLint bits[4] = {};
    const GLenum channels[4] = {
        GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
        GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    for (int i = 0; i < 4; ++i) {
      gl_.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, channels[i],
                                                &bits[i]);
    }
    while (gl_.glGetError() != GL_NO_ERROR) {
    }
    windowCanHold_ = bits[0] == 8 && bits[1] == 8 && bits[2] == 8;
    windowHasAlpha_ = bits[3] == 8;
  }

  void FillWithColour(void* texels) const {
    unsigned char texel[4] = {UnormByte(colour_[0]), UnormByte(colour_[1]), UnormByte(colour_[2]),
                              UnormByte(colour_[3])};
    if (readFormat_ == GL_BGRA) std::swap(texel[0], texel[2]);
    auto* bytes = static_cast<unsigned char*>(texels);
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(bytes + i * 4, texel, 4);
  }

  const HWND window_;
  const GLsizei width_;
  const GLsizei height_;
  const GLenum readFormat_;

  std::unique_ptr<window_system::GlSurface> surface_;
  OpenGLFunctions gl_;
  bool windowCanHold_ = false;
  bool windowHasAlpha_ = false;
  int swapInterval_ = 0;
  // The window size GL's window framebuffer has; it takes the window's size anew at its first use
  // after a swap (glSizeFresh_).
  GLint glWidth_ = 0;
  GLint glHeight_ = 0;
  bool glSizeFresh_ = false;

  GLuint renderbuffer_ = 0;
  GLuint framebuffer_ = 0;
  bool offscreenFailed_ = false;
  Binding binding_ = Binding::kWindow;

  // The back buffer: the last clear's colour, where it is held, and whether a swap has since left
  // the window's back buffer undefined.
  GLfloat colour_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  Where holder_ = Where::kNowhere;
  bool windowStale_ = false;
  std::string description_;
};

}  // namespace

HRESULT CreateOpenGLPresenter(const DXGI_SWAP_CHAIN_DESC& desc,
                              std::unique_ptr<Presenter>* presenter) {
  presenter->reset();
  GLenum readFormat = GL_RGBA;
  switch (desc.BufferDesc.Format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
      break;
    case DXGI_FORMAT_B8G8R8A8_UNORM:
      readFormat = GL_BGRA;
      break;
    default:
      // Wider formats would need a wider window visual than this device asks for.
      return DXGI_ERROR_UNSUPPORTED;
  }
  window_system::SystemWindow* window = win32::SystemWindowOf(desc.OutputWindow);
  if (window == nullptr) return DXGI_ERROR_UNSUPPORTED;

  auto made = std::make_unique<OpenGLPresenter>(desc.OutputWindow, desc.BufferDesc.Width,
                                                desc.BufferDesc.Height, readFormat);
  // Why not stays unsaid, as Direct3D says nothing when the hardware device cannot be had: the
  // program falls back to the reference device, or reports the failure itself.
  std::string whyNot;
  const HRESULT result = made->Initialise(*window, &whyNot);
  if (FAILED(result)) return result;
  *presenter = std::move(made);
  return S_OK;
}

}  // namespace winport::d3d10
