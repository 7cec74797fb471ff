// A ring of shared-memory images per window, put in bursts:
//   - the puts of a burst (about 200 us of the server's copying) go out one after another, and
//     the last asks for a ShmCompletion event. The server handles requests in order, so that
//     event (or an error) tells that every put of the burst is done. The first put of the next
//     burst waits for it: between bursts the server has nothing of ours queued and serves its other
//     clients. While ours stay queued it keeps reading them, for its whole time slice: with puts
//     always queued another client's round trip took milliseconds, against a tenth of one at rest;
//   - after the burst's last put the server also fills a 1x1 pixmap in memory shared with us (the
//     marker) with a new value, so the client learns that the burst is done by reading a word, not
//     by sleeping until the event comes: it spins on that word for a bounded time before it blocks.
//     Both sides sleeping between bursts cost two wake-ups of about 30 us each on this machine's
//     virtual CPUs, a third of the server's time at 640x480; with the spin the next burst follows
//     within microseconds, and the server still goes back to its other clients first, since our
//     queue is empty when it finishes the marker;
//   - the ring starts with one image. A frame shown again unchanged (a clear to the colour the
//     image holds) is put from it again while earlier puts of it are still queued; a frame that
//     is to change while its image is in a put gets a new image, up to one for each put of a burst
//     and one to draw into, as many as fit in a few megabytes (at least two), or else waits for
//     the put. So an image is never written while the server reads it, and a program that shows
//     one colour keeps one image;
//   - after a put the connection is flushed, never synced: every round trip to the server costs
//     about as much as drawing a whole frame.
// The same connection watches the window's visibility (VisibilityNotify): where no compositor
// runs, the server says when a window is fully covered, and nobody sees its frames.
// The surface talks to the server on a connection of its own, so that its completion events and
// errors never reach SDL's event queue, and waiting for them never takes SDL's events.
#include "x11_shm_surface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// How long the client spins on the marker before it sleeps until the completion event: about twice
// a burst's copying, so that a server that keeps up is always caught awake, and a server that
// cannot (a frame larger than a burst, or one sharing our CPU) costs at most this per wait.
constexpr std::chrono::microseconds kSpinBound{300};
// After a spin that ran out, the waits of the next bursts sleep at once, twice as many after each
// further miss, up to this many: a client on the server's own CPU would otherwise hold the CPU the
// server needs for the whole bound, every burst (measured: half the frame rate).
constexpr unsigned kMaxSpinSkips = 64;

// A pause between reads of a word another core writes, which also tells the core that it spins.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Spinning only helps where the server can run beside us: never on a machine of one CPU. (Our
// own affinity says nothing of the server's CPU; a client pinned beside the server is what the
// backing off after a miss is for.)
bool MayRunBesideServer() {
  return sysconf(_SC_NPROCESSORS_ONLN) > 1;
}

// A burst: the puts sent one after another before the client waits for the server to have done
// them all, about 150 us of the server's copying (three 640x480 frames). Measured with another
// client's round trip every millisecond, bursts of three kept its 99th percentile within 1.2
// times its value at rest, bursts of four at 2.4-2.9 times. Each wait for the server to run dry
// costs about two wake-ups, so shorter bursts give up frames: one 640x480 put at a time ran at 0.4
// of a server kept busy, three at 0.85-0.9. Frames up to a burst's size get at least two puts to
// a burst (one 1280x720 put at a time ran at 0.7); larger ones, whose put alone takes longer than
// a burst, one.
constexpr std::size_t kBurstBytes = 3 * 640 * 480 * 4;
// The ring's memory at most: four 640x480 frames. The server's copy slows down as the ring
// outgrows the caches (a ring of four 1280x720 images ran at 0.58 of two), so large frames get
// two images, the fewest that let the client draw one while the server copies the other.
constexpr std::size_t kRingBytes = 4 * 640 * 480 * 4;
constexpr std::size_t kMaxImages = 17;

std::size_t BurstFor(std::size_t frameBytes) {
  if (frameBytes > kBurstBytes) return 1;
  return std::clamp<std::size_t>(kBurstBytes / frameBytes, 2, kMaxImages - 1);
}
// One image for each put of a burst and one to draw into, as far as the memory allows.
std::size_t ImagesFor(std::size_t frameBytes) {
  return std::clamp<std::size_t>(kRingBytes / frameBytes, 2, BurstFor(frameBytes) + 1);
}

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
    DestroyMarker();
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
    // Our own selection on the window, beside SDL's on its connection: SDL asks for no
    // visibility events.
    XSelectInput(display_, window_, VisibilityChangeMask);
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
    // Without a marker the waits sleep until the completion event, as they do after a miss.
    if (MayRunBesideServer()) MakeMarker();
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
    if (converts_) return PixelRect{staging_.data(), width_, width_, height_, &stagingContent_};
    return RectOf(images_[current_]);
  }

  // The image may still be in a put: a frame shown again unchanged needs none of its own. One
  // that is to change gets a new image while the ring has fewer than it may hold (so a program
  // that shows one colour keeps one image), else waits for its put.
  PixelRect Writable(const PixelRect& acquired) override {
    if (converts_ || images_.empty()) return acquired;
    ReadQueued();
    const Image& image = images_[current_];
    if (image.putSerial <= doneThrough_) return acquired;
    if (images_.size() < ringLimit_ && AddImage()) {
      current_ = images_.size() - 1;
      return RectOf(images_[current_]);
    }
    WaitUntilDone(image.putSerial);
    return acquired;
  }

  void Show() override {
    Image& image = images_[current_];
    if (image.image == nullptr) return;
    if (converts_) {
      WaitUntilDone(image.putSerial);
      Widen(image);
    }
    if (burstPuts_ == burst_) {
      WaitUntilDone(lastPut_);
      burstPuts_ = 0;
    }
    const bool ask = ++burstPuts_ == burst_;
    XShmPutImage(display_, window_, gc_, image.image, 0, 0, 0, 0, width_, height_,
                 ask ? True : False);
    // The put is the last request made: its serial is the one before the next.
    image.putSerial = NextRequest(display_) - 1;
    lastPut_ = image.putSerial;
    if (ask) {
      askedThrough_ = image.putSerial;
      Mark();
    }
    XFlush(display_);
    current_ = (current_ + 1) % images_.size();
  }

  // What the server said of the window's visibility is read with the completions, once a burst.
  void WaitWhileUnseen(std::chrono::microseconds bound) override {
    ReadQueued();
    if (!covered_) return;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (covered_ && WaitForServer(deadline)) ReadQueued();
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
  struct Marker {
    XShmSegmentInfo segment = {0, -1, nullptr, False};
    Pixmap pixmap = 0;
    GC gc = nullptr;
    std::uint32_t value = 0;   // the last one asked for
    unsigned long serial = 0;  // of the fill that asked for it
  };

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

  PixelRect RectOf(Image& image) const {
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.segment.shmaddr);
    return PixelRect{pixels, static_cast<std::size_t>(image.image->bytes_per_line) / 4, width_,
                     height_, &image.content};
  }

  // Makes the image's segment and asks the server to attach it; false when the system refuses.
  bool MakeImage(Image& image, unsigned width, unsigned height) {
    image.segment = {};
    image.segment.shmid = -1;
    image.image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                  nullptr, &image.segment, width, height);
    if (image.image == nullptr || image.image->bits_per_pixel != 32) return false;
    const std::size_t bytes =
        static_cast<std::size_t>(image.image->bytes_per_line) * image.image->height;
    image.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (image.segment.shmid < 0) return false;
    void* address = shmat(image.segment.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) return false;
    image.segment.shmaddr = static_cast<char*>(address);
    image.image->data = image.segment.shmaddr;
    // A new segment is zero-filled.
    image.content = PixelContent{true, 0};
    image.segment.readOnly = False;
    XShmAttach(display_, &image.segment);
    return true;
  }

  // A round trip, only when images are made: the server has attached the segments (or failed to)
  // once it has answered. Then they can be marked for removal, which happens when both sides have
  // detached them, even if this process dies first.
  bool Attached(std::size_t from, unsigned errorsBefore) {
    XSync(display_, False);
    bool made = errors_ == errorsBefore;
    for (std::size_t i = from; i < images_.size(); ++i) {
      Image& image = images_[i];
      if (image.segment.shmid >= 0) shmctl(image.segment.shmid, IPC_RMID, nullptr);
      made = made && image.segment.shmaddr != nullptr;
    }
    return made;
  }

  // The ring starts with one image and grows, one image at a time, up to ImagesFor the size, when
  // frames change faster than the server copies them.
  bool CreateImages(unsigned width, unsigned height) {
    const unsigned errorsBefore = errors_;
    // Never more than the capacity: frames handed out point into the images.
    images_.reserve(kMaxImages);
    images_.assign(1, Image{});
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 4;
    ringLimit_ = ImagesFor(frameBytes);
    burst_ = BurstFor(frameBytes);
    burstPuts_ = 0;
    MakeImage(images_[0], width, height);
    if (!Attached(0, errorsBefore)) {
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

  // One more image of the current size; false (and the ring as it was) when it cannot be had.
  bool AddImage() {
    const unsigned errorsBefore = errors_;
    images_.emplace_back();
    const bool made = MakeImage(images_.back(), width_, height_);
    if (Attached(images_.size() - 1, errorsBefore) && made) return true;
    ReleaseImage(images_.back());
    images_.pop_back();
    ringLimit_ = images_.size();  // the system refuses more: stay at this
    return false;
  }

  // Detaches the image's segment and frees the image; the caller has waited for its last put.
  void ReleaseImage(Image& image) {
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

  void DestroyImages() {
    for (Image& image : images_) {
      WaitUntilDone(image.putSerial);
      ReleaseImage(image);
    }
    XFlush(display_);
    width_ = 0;
    height_ = 0;
  }

  void MarkDoneThrough(unsigned long serial) { doneThrough_ = std::max(doneThrough_, serial); }

  // Takes every event read from the connection already, which costs no system call (XQLength;
  // XEventsQueued tries a read of the socket even when asked for what is queued already):
  // completions (each carries the serial of the put that asked for it) and visibility.
  void ReadQueued() {
    while (XQLength(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == completionEvent_) {
        MarkDoneThrough(event.xany.serial);
      } else if (event.type == VisibilityNotify) {
        covered_ = event.xvisibility.state == VisibilityFullyObscured;
      }
    }
  }

  // Waits until the server sends something or `deadline` passes, and reads it (errors go to the
  // handler); false at the deadline.
  bool WaitForServer(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
    // Rounded up, so that a wait never ends just short of its deadline and spins.
    const int ready = poll(&connection, 1, static_cast<int>((left.count() + 999) / 1000));
    if (ready > 0) XEventsQueued(display_, QueuedAfterReading);
    return true;
  }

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
    if (SpinOnMarker(serial)) return;
    const auto deadline = std::chrono::steady_clock::now() + kCompletionBound;
    for (;;) {
      ReadQueued();
      if (serial <= doneThrough_) return;
      if (!WaitForServer(deadline)) {
        ReportOnce("d3d10 winport: the X server did not report a finished frame in time");
        MarkDoneThrough(serial);
        return;
      }
    }
  }

  // The marker: a 1x1 pixmap of the window's depth in a shared segment, which the server fills
  // with a new value after each burst. Left out (marker_.gc stays null) where the server has no
  // shared pixmaps or its fill does not land in the segment's first word as written.
  void MakeMarker() {
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(display_, &major, &minor, &pixmaps) || !pixmaps ||
        XShmPixmapFormat(display_) != ZPixmap) {
      return;
    }
    const unsigned errorsBefore = errors_;
    marker_.segment.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    if (marker_.segment.shmid < 0) return;
    void* address = shmat(marker_.segment.shmid, nullptr, 0);
    shmctl(marker_.segment.shmid, IPC_RMID, nullptr);  // removed once both sides detach
    if (address == reinterpret_cast<void*>(-1)) return;
    marker_.segment.shmaddr = static_cast<char*>(address);
    marker_.segment.readOnly = False;
    XShmAttach(display_, &marker_.segment);
    marker_.pixmap = XShmCreatePixmap(display_, window_, marker_.segment.shmaddr, &marker_.segment,
                                      1, 1, static_cast<unsigned>(depth_));
    marker_.gc = XCreateGC(display_, marker_.pixmap, 0, nullptr);
    if (marker_.gc == nullptr) return;
    // One round trip, here only: the first value must be in the word once the server answers.
    Mark();
    XSync(display_, False);
    if (errors_ != errorsBefore || !MarkerShows(marker_.value)) {
      DestroyMarker();
      return;
    }
    MarkDoneThrough(marker_.serial);
  }

  void DestroyMarker() {
    if (marker_.gc != nullptr) XFreeGC(display_, marker_.gc);
    if (marker_.pixmap != 0) XFreePixmap(display_, marker_.pixmap);
    if (marker_.segment.shmaddr != nullptr) {
      XShmDetach(display_, &marker_.segment);
      XFlush(display_);
      shmdt(marker_.segment.shmaddr);
    }
    marker_ = Marker{};
  }

  // Asks the server to fill the marker with its next value once it has handled every request
  // before.
  void Mark() {
    if (marker_.gc == nullptr) return;
    // 24 bits, which every depth of a 32-bit pixel holds; a new segment holds 0, never a value.
    marker_.value = marker_.value % 0xffffffu + 1;
    XSetForeground(display_, marker_.gc, marker_.value);
    XFillRectangle(display_, marker_.pixmap, marker_.gc, 0, 0, 1, 1);
    marker_.serial = NextRequest(display_) - 1;
  }

  bool MarkerShows(std::uint32_t value) const {
    auto* word = reinterpret_cast<std::uint32_t*>(marker_.segment.shmaddr);
    return (std::atomic_ref<std::uint32_t>(*word).load(std::memory_order_acquire) & 0xffffffu) ==
           value;
  }

  // Spins until the marker says the server has handled the request of `serial`, for at most
  // kSpinBound; false when there is no marker for it, the spin is backing off, or it ran out.
  bool SpinOnMarker(unsigned long serial) {
    if (marker_.gc == nullptr || serial > marker_.serial) return false;
    if (spinSkips_ > 0) {
      --spinSkips_;
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kSpinBound;
    for (unsigned spins = 1;; ++spins) {
      if (MarkerShows(marker_.value)) break;
      CpuRelax();
      // The clock is read from memory (vDSO), but not on every turn.
      if (spins % 64 == 0 && std::chrono::steady_clock::now() > deadline) {
        spinMisses_ = std::min(spinMisses_ + 1, 31u);
        spinSkips_ = std::min(1u << (spinMisses_ - 1), kMaxSpinSkips);
        return false;
      }
    }
    spinMisses_ = 0;
    MarkDoneThrough(marker_.serial);
    // The completion events keep coming (a wait that sleeps needs them): take what the server has
    // sent, without waiting, so that they do not pile up and visibility is read once a burst.
    XEventsQueued(display_, QueuedAfterReading);
    return true;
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
  std::vector<Image> images_;
  std::size_t ringLimit_ = 1;  // the most images the ring may grow to
  std::size_t burst_ = 1;
  std::size_t burstPuts_ = 0;
  // The last put that asked for a completion event.
  unsigned long askedThrough_ = 0;
  std::size_t current_ = 0;
  // The serial of the last put, the one in flight until the server reports it done.
  unsigned long lastPut_ = 0;
  // The server has handled every request up to this serial.
  unsigned long doneThrough_ = 0;
  unsigned width_ = 0;
  unsigned height_ = 0;
  unsigned errors_ = 0;
  bool acquired_ = false;  // an image has been had at some size
  bool covered_ = false;   // the server last said the window is fully covered
  bool reported_ = false;
  Marker marker_;
  unsigned spinSkips_ = 0;   // waits left that sleep at once, after a spin ran out
  unsigned spinMisses_ = 0;  // spins in a row that ran out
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
