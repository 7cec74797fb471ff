// The reference device's presenter: the back buffer is drawn by the CPU and shown through the
// window's pixel surface (window_system/pixel_surface.h).
//
// While the back buffer and the client area have one size, the back buffer is the surface's own
// frame memory: a clear writes straight into what the window system shows next, and presenting
// copies nothing. When the sizes differ the back buffer is private and each present scales it
// into a frame of the client area's size.
//
// Each frame's memory and the private buffer carry a record of whether they hold one colour
// throughout (PixelContent). The device writes nothing but clears and copies, so the record is
// exact, and a clear to the colour that is already there, or a copy of one colour onto it, is
// skipped: a program that clears every frame to black writes each frame's memory once.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "formats.h"
#include "pixels.h"
#include "presenter.h"
#include "win32/dxgi_services.h"
#include "window_system/pixel_surface.h"

namespace winport::d3d10 {

namespace {

using window_system::PixelSurface;

// The refresh rate to pace presents with a sync interval when the display reports none (Xvfb).
constexpr int kDefaultRefreshHz = 60;

struct FreeMemory {
  void operator()(std::uint32_t* pixels) const { std::free(pixels); }
};

// Whether filling `rect` with `pixel`, or copying `source` onto it, would write its memory: not
// when its record says it holds that already.
bool FillWrites(const PixelRect& rect, std::uint32_t pixel) {
  return rect.content == nullptr || !rect.content->uniform || rect.content->pixel != pixel;
}
bool CopyWrites(const PixelRect& source, const PixelRect& destination) {
  return source.content == nullptr || !source.content->uniform ||
         FillWrites(destination, source.content->pixel);
}

// Sets every pixel of `rect` to `pixel`, unless its record says it holds that already.
void Fill(const PixelRect& rect, std::uint32_t pixel) {
  if (rect.content != nullptr && rect.content->uniform && rect.content->pixel == pixel) return;
  FillPixels(rect, pixel);
  if (rect.content != nullptr) *rect.content = PixelContent{true, pixel};
}

// Copies `source` onto `destination`, scaled as their sizes say; a source of one colour is a
// fill of that colour, whatever the scale.
void Copy(Stretcher& stretcher, const PixelRect& source, const PixelRect& destination) {
  if (source.content != nullptr && source.content->uniform) {
    Fill(destination, source.content->pixel);
    return;
  }
  stretcher.Copy(source, destination);
  if (destination.content != nullptr) *destination.content = PixelContent{};
}

class CpuPresenter final : public Presenter {
 public:
  CpuPresenter(const DXGI_SWAP_CHAIN_DESC& desc, std::unique_ptr<PixelSurface> surface,
               std::unique_ptr<std::uint32_t, FreeMemory> privatePixels, int refreshHz)
      : window_(desc.OutputWindow),
        width_(desc.BufferDesc.Width),
        height_(desc.BufferDesc.Height),
        format_(desc.BufferDesc.Format),
        preserve_(desc.SwapEffect == DXGI_SWAP_EFFECT_SEQUENTIAL),
        surface_(std::move(surface)),
        layout_(surface_->Layout()),
        private_(std::move(privatePixels)),
        back_(PrivateRect()),
        refreshPeriod_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / refreshHz))),
        start_(std::chrono::steady_clock::now()),
        description_(std::string("reference (CPU, ") + surface_->Name() + ")") {
    // The private buffer comes zeroed (calloc), so it is not written, nor made resident, until
    // something else is to be kept in it.
    privateContent_ = PixelContent{true, 0};
    if (surface_->FramesOutliveWindow() && ClientSizeIsBufferSize()) TakeNextFrame(back_);
  }

  void Clear(const FLOAT rgba[4]) override {
    // One pixel value in the surface's layout, computed once; the fill is then a plain store.
    const std::uint32_t pixel = PackPixel(layout_, UnormByte(rgba[0]), UnormByte(rgba[1]),
                                          UnormByte(rgba[2]), UnormByte(rgba[3]));
    if (direct_ && FillWrites(back_, pixel)) back_ = surface_->Writable(back_);
    Fill(back_, pixel);
  }

  void Present(UINT syncInterval) override {
    // The client size is kept by the Win32 side: asking costs no trip to the X server.
    RECT client = {};
    GetClientRect(window_, &client);
    const auto clientWidth = static_cast<unsigned>(std::max<LONG>(client.right - client.left, 0));
    const auto clientHeight = static_cast<unsigned>(std::max<LONG>(client.bottom - client.top, 0));
    if (clientWidth != 0 && clientHeight != 0) Show(clientWidth, clientHeight);
    // A frame nobody sees (the window covered) is still shown, so the window holds the last one
    // when it comes back into view; but the loop rests until then, a refresh period at most.
    surface_->WaitWhileUnseen(
        std::chrono::duration_cast<std::chrono::microseconds>(refreshPeriod_));
    WaitForVerticalBlank(syncInterval);
  }

  void Read(void* texels) override {
    PixelsToTexels(back_, layout_, format_, static_cast<std::byte*>(texels));
  }

  const char* Describe() const override { return description_.c_str(); }

 private:
  PixelRect PrivateRect() {
    return PixelRect{private_.get(), width_, width_, height_, &privateContent_};
  }

  bool ClientSizeIsBufferSize() const {
    RECT client = {};
    GetClientRect(window_, &client);
    return static_cast<LONG>(width_) == client.right - client.left &&
           static_cast<LONG>(height_) == client.bottom - client.top;
  }

  void Show(unsigned clientWidth, unsigned clientHeight) {
    const bool sameSize = clientWidth == width_ && clientHeight == height_;
    if (direct_) {
      if (sameSize) {
        const PixelRect shown = back_;
        surface_->Show();
        TakeNextFrame(shown);
        return;
      }
      // The client area has been resized: the frame's memory is about to be made again at the new
      // size, so the back buffer moves out of it first.
      Copy(stretcher_, back_, PrivateRect());
      back_ = PrivateRect();
      direct_ = false;
    }
    PixelRect frame = surface_->Acquire(clientWidth, clientHeight);
    if (frame.pixels == nullptr) return;
    if (CopyWrites(back_, frame)) frame = surface_->Writable(frame);
    Copy(stretcher_, back_, frame);
    surface_->Show();
    if (sameSize && surface_->FramesOutliveWindow()) TakeNextFrame(back_);
  }

  // Makes the surface's next frame the back buffer. `contents` is what the back buffer holds
  // after a present: undefined with the discard swap effect (nothing is copied), the frame just
  // presented with the sequential one.
  void TakeNextFrame(const PixelRect& contents) {
    PixelRect next = surface_->Acquire(width_, height_);
    if (next.pixels == nullptr || next.width != width_ || next.height != height_) {
      if (direct_) {
        if (preserve_) Copy(stretcher_, contents, PrivateRect());
        back_ = PrivateRect();
        direct_ = false;
      }
      return;
    }
    if (preserve_ && contents.pixels != next.pixels && CopyWrites(contents, next)) {
      next = surface_->Writable(next);
      Copy(stretcher_, contents, next);
    }
    back_ = next;
    direct_ = true;
  }

  // There is no vertical blank to wait for in a shared-memory image or a window surface, so a
  // sync interval above 0 waits for the next blanks of a clock at the display's refresh rate.
  void WaitForVerticalBlank(UINT syncInterval) {
    if (syncInterval == 0) return;
    const auto now = std::chrono::steady_clock::now();
    const auto blanksSoFar = (now - start_) / refreshPeriod_;
    std::this_thread::sleep_until(start_ + (blanksSoFar + syncInterval) * refreshPeriod_);
  }

  HWND window_;
  unsigned width_;
  unsigned height_;
  DXGI_FORMAT format_;
  bool preserve_;
  std::unique_ptr<PixelSurface> surface_;
  PixelLayout layout_;
  std::unique_ptr<std::uint32_t, FreeMemory> private_;
  PixelContent privateContent_;
  PixelRect back_;
  bool direct_ = false;  // back_ is the surface's frame, not private_
  Stretcher stretcher_;
  std::chrono::steady_clock::duration refreshPeriod_;
  std::chrono::steady_clock::time_point start_;
  std::string description_;
};

}  // namespace

HRESULT CreateCpuPresenter(const DXGI_SWAP_CHAIN_DESC& desc,
                           std::unique_ptr<Presenter>* presenter) {
  presenter->reset();
  window_system::SystemWindow* window = win32::SystemWindowOf(desc.OutputWindow);
  if (window == nullptr) return DXGI_ERROR_INVALID_CALL;
  std::string whyNot;
  std::unique_ptr<PixelSurface> surface =
      window->CreatePixelSurface(desc.BufferDesc.Width, desc.BufferDesc.Height, &whyNot);
  if (surface == nullptr) {
    std::fprintf(stderr, "d3d10 winport: the reference device cannot show frames (%s)\n",
                 whyNot.c_str());
    return DXGI_ERROR_UNSUPPORTED;
  }

  // Zeroed, as a new back buffer reads; for a buffer of this size the C library takes fresh pages
  // from the system, which are zero already and cost no memory until written.
  std::unique_ptr<std::uint32_t, FreeMemory> pixels(static_cast<std::uint32_t*>(
      std::calloc(static_cast<std::size_t>(desc.BufferDesc.Width) * desc.BufferDesc.Height, 4)));
  if (pixels == nullptr) return E_OUTOFMEMORY;

  *presenter = std::make_unique<CpuPresenter>(
      desc, std::move(surface), std::move(pixels),
      window->RefreshRate() > 0 ? window->RefreshRate() : kDefaultRefreshHz);
  return S_OK;
}

}  // namespace winport::d3d10
