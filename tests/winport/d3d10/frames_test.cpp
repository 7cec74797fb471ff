// Frame after frame, what the X server shows (native only): every presented frame reaches the
// screen with its own pixels, with colours that change and repeat, across resizes, and with the
// sequential swap effect keeping the back buffer. A device may skip work for a frame that repeats
// what an image already holds, so each frame is checked once the server has drawn it.
//
// The test has an Xvfb of its own (it reads pixels and counts the window's damage, which no other
// window may disturb), started by main() before anything connects to a display.
#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <gtest/gtest.h>

// Xlib last: its macros must not meet the Windows headers or GoogleTest.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "d3d10_test_support.h"
#include "harness.h"
#include "x11_window.h"

namespace d3d10_test {
namespace {

constexpr const char* kTitle = "Direct3D 10 frames test";
constexpr e2e::Seconds kFrameBound{5};

struct Colour {
  FLOAT rgba[4];
  std::uint32_t rgb;  // as the screen shows it
};
constexpr Colour kOrange = {{1.0f, 0.5f, 0.25f, 1.0f}, 0xff8040};
constexpr Colour kBlue = {{0.0f, 0.6f, 1.0f, 1.0f}, 0x0099ff};
constexpr Colour kPurple = {{0.2f, 0.0f, 0.4f, 1.0f}, 0x330066};

// Watches the window's damage: each put of a frame into the window is one damage report, sent
// once the server has drawn it. Reading the pixels after the report for a frame's present shows
// that frame, not an older one still on the screen.
class FrameWatcher {
 public:
  FrameWatcher(Display* display, ::Window window) : display_(display), window_(window) {
    int error = 0;
    if (!XDamageQueryExtension(display_, &eventBase_, &error)) return;
    damage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
    XSync(display_, False);
  }
  ~FrameWatcher() {
    if (damage_ != 0) XDamageDestroy(display_, damage_);
  }
  FrameWatcher(const FrameWatcher&) = delete;
  FrameWatcher& operator=(const FrameWatcher&) = delete;

  bool ok() const { return damage_ != 0; }

  // Forgets the damage so far (a map, a resize): what comes next is the frames'.
  void Settle() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

  // After a present: waits for the server to draw into the window, then until the window shows
  // `rgb` in the whole client area of `width` x `height`. What was seen last.
  std::optional<e2e::ColourCheck> WaitForFrame(std::uint32_t rgb, int width, int height) {
    std::optional<e2e::ColourCheck> seen;
    const auto deadline = e2e::After(kFrameBound);
    bool drawn = false;
    while (e2e::Clock::now() < deadline) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        drawn |= event.type == eventBase_ + XDamageNotify;
      }
      if (drawn) {
        seen = e2e::CheckColour(display_, window_, rgb);
        if (seen && seen->others == 0 && seen->width == width && seen->height == height) break;
        drawn = false;  // drawn, but not yet this frame: wait for the next drawing
      }
      PumpMessages();
      pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
      poll(&connection, 1, 10);
    }
    return seen;
  }

 private:
  Display* display_;
  ::Window window_;
  int eventBase_ = 0;
  Damage damage_ = 0;
};

// One frame of a script: the client size it is shown at (0: the back buffer's), and the colour it
// is cleared to first (nullptr: not cleared, the back buffer as the last present left it).
struct Frame {
  LONG width;
  LONG height;
  const Colour* clear;
  const Colour* shown;
};

class FramesTest : public testing::TestWithParam<D3D10_DRIVER_TYPE> {
 protected:
  // Runs the frames on a window of 320x240 whose swap chain has that size and `swapEffect`.
  void Run(const std::vector<Frame>& frames, DXGI_SWAP_EFFECT swapEffect) {
    e2e::XConnection x;
    ASSERT_TRUE(x.ok()) << "no connection to the X server";
    TestWindow window(320, 240, WS_OVERLAPPEDWINDOW | WS_VISIBLE, kTitle);
    const std::optional<::Window> xWindow =
        e2e::WaitForViewable(x.get(), kTitle, e2e::After(e2e::Seconds(5)));
    ASSERT_TRUE(xWindow) << "the window did not appear on the X server";
    const TestWindow::Size buffer = window.ClientSize();
    FrameWatcher watcher(x.get(), *xWindow);
    ASSERT_TRUE(watcher.ok()) << "the X server has no DAMAGE extension";

    DXGI_SWAP_CHAIN_DESC desc = ProgramDesc(window.get());
    desc.SwapEffect = swapEffect;
    Pipeline pipeline;
    pipeline.Create(GetParam(), desc);
    if (HasFatalFailure()) return;
    watcher.Settle();

    for (std::size_t i = 0; i < frames.size(); ++i) {
      const Frame& frame = frames[i];
      SCOPED_TRACE("frame " + std::to_string(i));
      const LONG width = frame.width != 0 ? frame.width : buffer.width;
      const LONG height = frame.height != 0 ? frame.height : buffer.height;
      const TestWindow::Size now = window.ClientSize();
      if (now.width != width || now.height != height) {
        ASSERT_TRUE(e2e::Resize(x.get(), *xWindow, width, height));
        XFlush(x.get());
        ASSERT_TRUE(PumpUntil([&] {
          const TestWindow::Size size = window.ClientSize();
          return size.width == width && size.height == height;
        })) << "the client area did not take the new size";
        watcher.Settle();
      }
      if (frame.clear != nullptr) {
        pipeline.device->ClearRenderTargetView(pipeline.view.get(), frame.clear->rgba);
      }
      ASSERT_EQ(pipeline.swapChain->Present(0, 0), S_OK);
      const auto seen = watcher.WaitForFrame(frame.shown->rgb, width, height);
      ASSERT_TRUE(seen && seen->others == 0 && seen->width == width && seen->height == height)
          << "expected " << std::hex << frame.shown->rgb << ": " << e2e::DescribeColours(seen);
    }
  }
};

// Colours that change, repeat once, repeat for longer than a device keeps images in flight, and
// come back to what an image held several frames before.
TEST_P(FramesTest, AlternatingColoursShowFrameAfterFrame) {
  const Colour* order[] = {&kOrange, &kBlue,   &kOrange, &kOrange, &kBlue,   &kBlue,
                           &kBlue,   &kOrange, &kPurple, &kPurple, &kOrange, &kBlue,
                           &kPurple, &kOrange, &kBlue,   &kPurple, &kPurple, &kPurple,
                           &kPurple, &kPurple, &kOrange, &kBlue,   &kOrange, &kBlue};
  std::vector<Frame> frames;
  for (const Colour* colour : order) frames.push_back({0, 0, colour, colour});
  Run(frames, DXGI_SWAP_EFFECT_DISCARD);
}

// A resize makes the device's frame memory anew: a clear to the colour shown before the resize
// must still reach the new frames, stretched and at the buffer's size again.
TEST_P(FramesTest, ClearsAfterAResizeShowFrameAfterFrame) {
  std::vector<Frame> frames;
  const auto add = [&](LONG width, LONG height, const Colour& colour, int count) {
    for (int i = 0; i < count; ++i) frames.push_back({width, height, &colour, &colour});
  };
  add(0, 0, kOrange, 5);
  add(400, 300, kOrange, 5);
  add(400, 300, kBlue, 2);
  add(0, 0, kBlue, 5);
  add(0, 0, kOrange, 2);
  add(100, 60, kOrange, 3);
  add(100, 60, kPurple, 1);
  add(0, 0, kPurple, 5);
  Run(frames, DXGI_SWAP_EFFECT_DISCARD);
}

// The sequential swap effect keeps the back buffer's content across presents: frames presented
// without a clear show the last clear's colour, at any client size.
TEST_P(FramesTest, SequentialSwapEffectKeepsTheFrame) {
  std::vector<Frame> frames;
  const auto add = [&](LONG width, LONG height, const Colour& colour, int presents) {
    frames.push_back({width, height, &colour, &colour});
    for (int i = 1; i < presents; ++i) frames.push_back({width, height, nullptr, &colour});
  };
  add(0, 0, kOrange, 6);
  add(0, 0, kBlue, 6);
  frames.push_back({400, 300, nullptr, &kBlue});
  frames.push_back({400, 300, nullptr, &kBlue});
  frames.push_back({0, 0, nullptr, &kBlue});
  frames.push_back({0, 0, nullptr, &kBlue});
  add(0, 0, kOrange, 6);
  Run(frames, DXGI_SWAP_EFFECT_SEQUENTIAL);
}

INSTANTIATE_TEST_SUITE_P(Drivers, FramesTest, testing::ValuesIn(TestedDriverTypes()),
                         DriverTypeName);

}  // namespace
}  // namespace d3d10_test

// The Xvfb first, so that winport's first window connects to it.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  e2e::ScratchDirectory scratch;
  e2e::Xvfb server({}, scratch.Path("xvfb.log"));
  if (!server.ok()) {
    std::fprintf(stderr, "frames test: no Xvfb: %s\n", server.error().c_str());
    return 1;
  }
  setenv("DISPLAY", server.display().c_str(), 1);
  return RUN_ALL_TESTS();
}
