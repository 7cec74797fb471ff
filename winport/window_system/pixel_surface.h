// Where the CPU device's frames go: memory that the window system shows in the window's client
// area. The kinds: a ring of X11 shared-memory images (x11/x11_shm_surface.cpp), Wayland wl_shm
// buffers (wayland/wayland_shm_surface.cpp), SDL's window surface where neither can be had
// (sdl/sdl_surface.cpp), and plain memory on the headless window system.
//
// Pixels are 32-bit with four 8-bit channels at byte positions, in the layout of wherever the
// frame is going (usually the X visual's, blue in the low byte), so that a frame reaches the
// screen without converting each pixel.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace winport::window_system {

// Where each channel sits in a 32-bit pixel, as a shift of 0, 8, 16 or 24. Alpha takes the byte
// that the colour channels leave; a window system that has no alpha ignores that byte, and the
// value read back is still the value stored.
struct PixelLayout {
  unsigned red;
  unsigned green;
  unsigned blue;
  unsigned alpha;
};

// The layout whose colour channels are the given masks of a 32-bit pixel, each one whole byte;
// false when they are not (the frame would need per-pixel conversion). `swapBytes`: the pixels are
// stored in the opposite of the host's byte order.
bool LayoutFromMasks(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                     bool swapBytes, PixelLayout* layout);

inline std::uint32_t PackPixel(const PixelLayout& layout, std::uint8_t red, std::uint8_t green,
                               std::uint8_t blue, std::uint8_t alpha) {
  return static_cast<std::uint32_t>(red) << layout.red |
         static_cast<std::uint32_t>(green) << layout.green |
         static_cast<std::uint32_t>(blue) << layout.blue |
         static_cast<std::uint32_t>(alpha) << layout.alpha;
}

// What is known of a rectangle's pixels without reading them: whether every one holds `pixel`.
// Kept beside the memory by whoever owns it, and forgotten (uniform = false) when the memory is
// made anew with unknown content. Only the CPU device writes its frames, and it brings this up to
// date with every write, so that a clear to the colour a frame already holds writes nothing: the
// CPU's counterpart of a GPU's fast clear.
struct PixelContent {
  bool uniform = false;
  std::uint32_t pixel = 0;
};

// A rectangle of pixels: `pitch` pixels from one row to the next. `content` describes all of the
// memory the rectangle is in; nullptr when its owner keeps no such record.
struct PixelRect {
  std::uint32_t* pixels = nullptr;
  std::size_t pitch = 0;
  unsigned width = 0;
  unsigned height = 0;
  PixelContent* content = nullptr;
};

// Sets every pixel to `value` with cached stores. The frame is read next by the window system's
// copy (the X server's, the compositor's), which then finds it in the cache; streaming stores
// would send it to memory for that copy to read back, at up to twice the copy's cost.
void FillPixels(const PixelRect& rect, std::uint32_t value);

class PixelSurface {
 public:
  virtual ~PixelSurface() = default;

  // The layout of the surface's pixels.
  virtual PixelLayout Layout() const = 0;

  // How the frames reach the window, in a word or two: "MIT-SHM", "wl_shm", "SDL window surface".
  virtual const char* Name() const = 0;

  // Whether a frame's memory belongs to the surface (not to the window), so that it stays valid
  // after the window is destroyed and may hold the back buffer itself between presents.
  virtual bool FramesOutliveWindow() const = 0;

  // The frame to draw next, for a client area of `width` x `height`. The frame may be of another
  // size when the window system sees the window otherwise; its pixels are nullptr when no frame
  // can be had. The window system may still be reading it (it can be shown again unchanged, and
  // read, as its record says); before writing into it, ask for Writable.
  virtual PixelRect Acquire(unsigned width, unsigned height) = 0;

  // The frame `acquired` (the last one Acquire gave), ready to be written: waits until the window
  // system has finished reading it, or gives another frame of the same size instead, with its own
  // record. By default Acquire has waited already.
  virtual PixelRect Writable(const PixelRect& acquired) { return acquired; }

  // Shows the frame acquired last. It must not be written again until it is acquired again.
  virtual void Show() = 0;

  // While nobody can see the frames (the window fully covered, or the compositor asking for none),
  // waits until they can be seen again or `bound` has passed; returns at once while they can be
  // seen, or when the surface cannot tell.
  virtual void WaitWhileUnseen(std::chrono::microseconds bound) { (void)bound; }
};

}  // namespace winport::window_system
