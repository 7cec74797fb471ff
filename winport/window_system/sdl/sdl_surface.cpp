#include "sdl_surface.h"

#include <SDL.h>

namespace winport::window_system {

namespace {

bool LayoutOf(const SDL_PixelFormat& format, PixelLayout* layout) {
  if (format.BytesPerPixel != 4) return false;
  // SDL's masks describe the pixel as a native-endian 32-bit value, as PixelLayout does.
  return LayoutFromMasks(format.Rmask, format.Gmask, format.Bmask, false, layout);
}

// The pixels of frames drawn for a window surface of another depth (16 bits): SDL converts them
// into the window's format when it blits them there.
constexpr Uint32 kConvertedFormat = SDL_PIXELFORMAT_XRGB8888;

class SdlSurface final : public PixelSurface {
 public:
  SdlSurface(SDL_Window* window, const PixelLayout& layout, bool converts)
      : window_(window), layout_(layout), converts_(converts) {}
  ~SdlSurface() override { SDL_FreeSurface(staging_); }

  PixelLayout Layout() const override { return layout_; }
  const char* Name() const override {
    return converts_ ? "SDL window surface, converted" : "SDL window surface";
  }

  // The window surface is freed with the window, so the back buffer never lives in it.
  bool FramesOutliveWindow() const override { return false; }

  PixelRect Acquire(unsigned, unsigned) override {
    // SDL makes the surface again, at the window's new size, after the window has been resized;
    // otherwise this returns the same surface.
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) return {};
    if (converts_) return AcquireStaging();
    // The presenter keeps its pixels in the layout the surface had at first; a surface made
    // again in another layout (which SDL does not do for one window) gets no frames.
    PixelLayout layout;
    if (!LayoutOf(*surface_->format, &layout) || !SameLayout(layout) ||
        (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0)) {
      surface_ = nullptr;
      return {};
    }
    return PixelRect{static_cast<std::uint32_t*>(surface_->pixels),
                     static_cast<std::size_t>(surface_->pitch) / 4,
                     static_cast<unsigned>(surface_->w), static_cast<unsigned>(surface_->h)};
  }

  void Show() override {
    if (surface_ == nullptr) return;
    if (converts_) {
      SDL_BlitSurface(staging_, nullptr, surface_, nullptr);
    } else if (SDL_MUSTLOCK(surface_)) {
      SDL_UnlockSurface(surface_);
    }
    SDL_UpdateWindowSurface(window_);
    surface_ = nullptr;
  }

 private:
  // A 32-bit frame of the window surface's size, made again only when that size changes.
  PixelRect AcquireStaging() {
    if (staging_ == nullptr || staging_->w != surface_->w || staging_->h != surface_->h) {
      SDL_FreeSurface(staging_);
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, kConvertedFormat);
      if (staging_ == nullptr) {
        surface_ = nullptr;
        return {};
      }
    }
    return PixelRect{static_cast<std::uint32_t*>(staging_->pixels),
                     static_cast<std::size_t>(staging_->pitch) / 4,
                     static_cast<unsigned>(staging_->w), static_cast<unsigned>(staging_->h)};
  }

  bool SameLayout(const PixelLayout& layout) const {
    return layout.red == layout_.red && layout.green == layout_.green &&
           layout.blue == layout_.blue && layout.alpha == layout_.alpha;
  }

  SDL_Window* window_;
  PixelLayout layout_;
  bool converts_;
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* staging_ = nullptr;
};

}  // namespace

std::unique_ptr<PixelSurface> CreateSdlSurface(SDL_Window* window, std::string* whyNot) {
  // SDL backs a window surface with its OpenGL renderer by default. That is slower here than its
  // own X11 framebuffer (MIT-SHM or a plain put), loads the OpenGL driver, which crashes when
  // memory runs short (a limited address space), and for a window without an OpenGL visual (no GLX)
  // makes the X window again, losing what was set on the old one (WM_CLASS). Its own framebuffer
  // has the window's pixel format, so it is taken whenever that has four bytes a pixel, or when the
  // window has no OpenGL visual; frames for a window of another depth (16) are then converted by
  // SDL's blit.
  const Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0 ||
      (windowFormat != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(windowFormat) == 4))
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  PixelLayout layout;
  if (surface == nullptr) {
    const char* error = SDL_GetError();
    *whyNot = std::string("SDL gives the window no surface") +
              (error[0] != '\0' ? std::string(": ") + error : std::string());
    return nullptr;
  }
  if (LayoutOf(*surface->format, &layout))
    return std::make_unique<SdlSurface>(window, layout, false);
  SDL_PixelFormat* converted = SDL_AllocFormat(kConvertedFormat);
  const bool known =
      converted != nullptr && LayoutOf(*converted, &layout) && surface->format->BytesPerPixel > 0;
  SDL_FreeFormat(converted);
  if (!known) {
    *whyNot = std::string("the window surface's pixels cannot be converted to: ") + SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SdlSurface>(window, layout, true);
}

}  // namespace winport::window_system
