// A ring of shared-memory images per window, shown in turn:
//   - the presenter draws into one while the X server copies the others to the window;
//   - an image is drawn into again only once the server has finished its last put, so the server
//     never reads a half-drawn frame. The server handles requests in order, so one ShmCompletion
//     event (or an error) tells that every put up to its request is done: a put asks for the event
//     only every few puts, which spares the server the events and the client their reading;
//   - the ring holds enough images that the put the client waits for is always two or more behind
//     the last one, so the server has the next put queued while the client wakes up;
//   - after a put the connection is flushed, never synced: every round trip to the server costs
//     about as much as drawing a whole frame.
// The surface talks to the server on a connection of its own, so that its completion events and
// errors never reach SDL's event queue, and waiting for them never takes SDL's events.
#include "x11_shm_surface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <vector>

#include "x11_deadline.h"
#include "x11_errors.h"

namespace winport::window_system {

namespace {

// How long to wait at most for the server to finish with an image. It takes about 50 us for a
// 640x480 frame; the bound only matters when an event is lost, and then it keeps the program going.
constexpr std::chrono::milliseconds kCompletionBound{1000};

// The ring: with a completion asked every second put, the put an image waits for before its reuse
// is covered by an event two or three puts back. Each image of 640x480 is 1.2 MB of memory.
constexpr std::size_t kImages = 4;
constexpr unsigned kPutsPerCompletion = 2;

class X11ShmSurface;

class X11ShmSurface final : public PixelSurface {
 public:
  // Errors on this connection are expected (the window can be destroyed under the device; a put
  // to it then fails) and are the surface's to take.
  explicit X11ShmSurface(Display* display) : display_(display) {
    AddX11ErrorSink(display_, TakeError, this);
    WatchX11Connection(display_);
  }

  ~X11ShmSurface() override {
    DestroyImages();
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    StopWatchingX11Connection(display_);
    RemoveX11ErrorSink(display_);
    XCloseDisplay(display_);
  }

  // Reads what the images need to know about the window, once: one round trip, at creation only.
  bool Open(::Window window, std::string* whyNot) {
    window_ = window;
    // Asked by name first: the MIT-SHM calls themselves complain on standard error when the
    // extension is missing.
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (!XQueryExtension(display_, "MIT-SHM", &opcode, &firstEvent, &firstError) ||
        !XShmQueryExtension(display_)) {
      *whyNot = "the X server has no MIT-SHM extension";
      return false;
    }
    // Xlib can answer without filling it in, or without a visual, when an allocation on its way
    // failed: what it left is read as no visual.
    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(display_, window_, &attributes) || attributes.visual == nullptr) {
      *whyNot = "the window's attributes cannot be read";
      return false;
    }
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    const bool serverLittleEndian = ImageByteOrder(display_) == LSBFirst;
    const bool hostLittleEndian = std::endian::native == std::endian::little;
    // SDL may give an OpenGL-capable window a DirectColor visual; it then fills the window's
    // colormap with identity ramps, so pixel values mean what they do in a TrueColor visual.
    const bool decomposed = visual_->c_class == TrueColor || visual_->c_class == DirectColor;
    const auto red = static_cast<std::uint32_t>(visual_->red_mask);
    const auto green = static_cast<std::uint32_t>(visual_->green_mask);
    const auto blue = static_cast<std::uint32_t>(visual_->blue_mask);
    if (!decomposed) {
      *whyNot = "the window's visual has no red, green and blue channels of its own";
      return false;
    }
    if (!LayoutFromMasks(red, green, blue, serverLittleEndian != hostLittleEndian, &layout_)) {
      // Channels of other widths (a depth-30 visual has 10 bits each): the device draws 8-bit
      // frames of its own, and each is widened into the image when it is shown.
      if (serverLittleEndian != hostLittleEndian || !WideChannel(red, &wide_.red) ||
          !WideChannel(green, &wide_.green) || !WideChannel(blue, &wide_.blue)) {
        *whyNot = "the window's visual has channels this device cannot draw";
        return false;
      }
      converts_ = true;
      layout_ = PixelLayout{16, 8, 0, 24};
    }
    completionEvent_ = XShmGetEventBase(display_) + ShmCompletion;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    if (gc_ == nullptr) {
      *whyNot = "out of memory for a graphics context";
      return false;
    }
    // Try the shared memory once now: a server on another machine cannot attach it.
    if (!CreateImages(1, 1)) {
      *whyNot = "the X server cannot attach shared memory";
      return false;
    }
    return true;
  }

  PixelLayout Layout() const override { return layout_; }
  const char* Name() const override { return converts_ ? "MIT-SHM, widened" : "MIT-SHM"; }

  bool FramesOutliveWindow() const override { return true; }

  PixelRect Acquire(unsigned width, unsigned height) override {
    if (width != width_ || height != height_) {
      DestroyImages();
      if (!CreateImages(width, height)) {
        // The first size asked for is the presenter's trial, which falls back to another surface
        // and says so. A later one is the window's, grown beyond what the system lets a segment
        // hold: each present tries again, so frames come back when the window is smaller.
        if (acquired_) {
          ReportOnce(
              "d3d10 winport: no shared-memory image of the window's size; frames are not shown "
              "until the window is smaller");
        }
        return {};
      }
    }
    acquired_ = true;
    Image& image = images_[current_];
    WaitUntilDone(image.putSerial);
    if (converts_) return PixelRect{staging_.data(), width_, width_, height_, &stagingContent_};
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.segment.shmaddr);
    return PixelRect{pixels, static_cast<std::size_t>(image.image->bytes_per_line) / 4, width_,
                     height_, &image.content};
  }

  void Show() override {
    Image& image = images_[current_];
    if (image.image == nullptr) return;
    if (converts_) Widen(image);
    const bool ask = ++puts_ % kPutsPerCompletion == 0;
    XShmPutImage(display_, window_, gc_, image.image, 0, 0, 0, 0, width_, height_,
                 ask ? True : False);
    // The put is the last request made: its serial is the one before the next.
    image.putSerial = NextRequest(display_) - 1;
    if (ask) askedThrough_ = image.putSerial;
    XFlush(display_);
    current_ = (current_ + 1) % kImages;
  }

  // From the error handler, on this thread, inside an Xlib call on our connection. A failed put
  // (the window destroyed under the device) sends no completion event; the error tells as well
  // that the server has handled every request up to it.
  static void TakeError(void* data, const XErrorEvent& error) {
    auto* surface = static_cast<X11ShmSurface*>(data);
    ++surface->errors_;
    surface->MarkDoneThrough(error.serial);
  }

 private:
  struct Image {
    XImage* image = nullptr;
    XShmSegmentInfo segment = {};
    unsigned long putSerial = 0;  // of its last put; 0 before the first
    PixelContent content;
  };

  // Where a channel wider or narrower than a byte sits in the image's 32-bit pixel.
  struct Channel {
    unsigned shift = 0;
    unsigned bits = 0;
  };
  struct WideLayout {
    Channel red;
    Channel green;
    Channel blue;
  };

  static bool WideChannel(std::uint32_t mask, Channel* channel) {
    if (mask == 0) return false;
    channel->shift = static_cast<unsigned>(std::countr_zero(mask));
    channel->bits = static_cast<unsigned>(std::popcount(mask));
    // One run of 8 to 16 bits: a byte widens into it by repeating its high bits.
    return (mask >> channel->shift) == (1u << channel->bits) - 1 && channel->bits >= 8 &&
           channel->bits <= 16;
  }

  static std::uint32_t WidenByte(std::uint32_t value, const Channel& channel) {
    const unsigned extra = channel.bits - 8;
    return ((value << extra) | (value >> (8 - extra))) << channel.shift;
  }

  std::uint32_t WidenPixel(std::uint32_t pixel) const {
    return WidenByte((pixel >> 16) & 0xff, wide_.red) |
           WidenByte((pixel >> 8) & 0xff, wide_.green) | WidenByte(pixel & 0xff, wide_.blue);
  }

  // Writes the staged frame into the image, widening every pixel; an image that holds the staged
  // colour already is left as it is.
  void Widen(Image& image) {
    auto* out = reinterpret_cast<std::uint32_t*>(image.segment.shmaddr);
    const std::size_t pitch = static_cast<std::size_t>(image.image->bytes_per_line) / 4;
    if (stagingContent_.uniform) {
      const std::uint32_t pixel = WidenPixel(stagingContent_.pixel);
      if (image.content.uniform && image.content.pixel == pixel) return;
      FillPixels(PixelRect{out, pitch, width_, height_}, pixel);
      image.content = PixelContent{true, pixel};
      return;
    }
    for (unsigned y = 0; y < height_; ++y) {
      const std::uint32_t* row = staging_.data() + static_cast<std::size_t>(y) * width_;
      std::uint32_t* target = out + y * pitch;
      for (unsigned x = 0; x < width_; ++x) target[x] = WidenPixel(row[x]);
    }
    image.content = PixelContent{};
  }

  bool CreateImages(unsigned width, unsigned height) {
    const unsigned errorsBefore = errors_;
    for (Image& image : images_) {
      image.segment = {};
      image.segment.shmid = -1;
      image.image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                    nullptr, &image.segment, width, height);
      if (image.image == nullptr || image.image->bits_per_pixel != 32) break;
      const std::size_t bytes =
          static_cast<std::size_t>(image.image->bytes_per_line) * image.image->height;
      image.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      if (image.segment.shmid < 0) break;
      void* address = shmat(image.segment.shmid, nullptr, 0);
      if (address == reinterpret_cast<void*>(-1)) break;
      image.segment.shmaddr = static_cast<char*>(address);
      image.image->data = image.segment.shmaddr;
      // A new segment is zero-filled.
      image.content = PixelContent{true, 0};
      image.segment.readOnly = False;
      XShmAttach(display_, &image.segment);
    }
    // A round trip, only when the size changes: the server has attached the segments (or failed
    // to) once it has answered. Then they can be marked for removal, which happens when both
    // sides have detached them, even if this process dies first.
    XSync(display_, False);
    bool made = errors_ == errorsBefore;
    for (Image& image : images_) {
      if (image.segment.shmid >= 0) shmctl(image.segment.shmid, IPC_RMID, nullptr);
      made = made && image.segment.shmaddr != nullptr;
    }
    if (!made) {
      DestroyImages();
      return false;
    }
    width_ = width;
    height_ = height;
    current_ = 0;
    if (converts_) {
      staging_.assign(static_cast<std::size_t>(width) * height, 0);
      stagingContent_ = PixelContent{true, 0};
    }
    return true;
  }

  void DestroyImages() {
    for (Image& image : images_) {
      WaitUntilDone(image.putSerial);
      if (image.segment.shmaddr != nullptr) {
        XShmDetach(display_, &image.segment);
        shmdt(image.segment.shmaddr);
      }
      if (image.image != nullptr) {
        // The pixels are the shared segment's, not the image's to free.
        image.image->data = nullptr;
        XDestroyImage(image.image);
      }
      image = Image{};
    }
    XFlush(display_);
    width_ = 0;
    height_ = 0;
  }

  void MarkDoneThrough(unsigned long serial) { doneThrough_ = std::max(doneThrough_, serial); }

  // Returns once the server has handled the request of `serial` (a put: it has read the image).
  void WaitUntilDone(unsigned long serial) {
    if (serial <= doneThrough_) return;
    if (serial > askedThrough_) {
      // No event will tell of this put (only after a resize or at the end, when the last puts are
      // waited for). Every X server built on X.Org's reads a put's memory while handling the
      // request, so its answer to a later request says the put is done.
      const unsigned long sync = NextRequest(display_);
      XSync(display_, False);
      MarkDoneThrough(sync);
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kCompletionBound;
    for (;;) {
      // First what has been read from the connection already, which costs no system call. The
      // event carries the serial of the put that asked for it.
      while (serial > doneThrough_ && XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == completionEvent_) MarkDoneThrough(event.xany.serial);
      }
      if (serial <= doneThrough_) return;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        ReportOnce("d3d10 winport: the X server did not report a finished frame in time");
        MarkDoneThrough(serial);
        return;
      }
      // Then wait for the server to send more, and read it; errors go to the handler.
      pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
      poll(&connection, 1, static_cast<int>(left.count()) + 1);
      XEventsQueued(display_, QueuedAfterReading);
    }
  }

  void ReportOnce(const char* message) {
    if (reported_) return;
    std::fprintf(stderr, "%s\n", message);
    reported_ = true;
  }

  Display* display_;
  ::Window window_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;
  int completionEvent_ = 0;
  PixelLayout layout_ = {};
  // For a visual whose channels are not bytes: the frames the device draws, and how each pixel is
  // widened into the images.
  bool converts_ = false;
  WideLayout wide_;
  std::vector<std::uint32_t> staging_;
  PixelContent stagingContent_;
  std::array<Image, kImages> images_;
  std::size_t current_ = 0;
  unsigned long puts_ = 0;
  // The server has handled every request up to this serial.
  unsigned long doneThrough_ = 0;
  // The last put that asked for a completion event.
  unsigned long askedThrough_ = 0;
  unsigned width_ = 0;
  unsigned height_ = 0;
  unsigned errors_ = 0;
  bool acquired_ = false;  // an image has been had at some size
  bool reported_ = false;
};

}  // namespace

std::unique_ptr<PixelSurface> CreateX11ShmSurface(Display* sdlDisplay, ::Window window,
                                                  std::string* whyNot) {
  // Our own connection to the same server, by the name SDL's connection was opened with.
  Display* display = nullptr;
  {
    const X11Deadline deadline(kX11OpeningBound);
    display = XOpenDisplay(DisplayString(sdlDisplay));
  }
  if (display == nullptr) {
    *whyNot = "no second connection to the X server";
    return nullptr;
  }
  auto surface = std::make_unique<X11ShmSurface>(display);
  if (!surface->Open(window, whyNot)) return nullptr;
  return surface;
}

}  // namespace winport::window_system
