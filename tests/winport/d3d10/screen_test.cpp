// What the X server shows (native only): presented frames fill the window's client area, at the
// back buffer's size and stretched to other sizes, through MIT-SHM and, on a server without it,
// through SDL's window surface. The pixels are read from the server, as a user would see them.
#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "d3d10_test_support.h"
#include "harness.h"
#include "x11_window.h"

namespace d3d10_test {
namespace {

constexpr const char* kScreenTitle = "Direct3D 10 screen test";

// Presents frames, as a program's loop does, until the server shows the window's whole client
// area in `rgb` at `width` x `height`, or about five seconds have passed. What was last seen.
std::optional<e2e::ColourCheck> PresentUntilShown(Display* display, ::Window window,
                                                  IDXGISwapChain* swapChain, std::uint32_t rgb,
                                                  int width, int height) {
  std::optional<e2e::ColourCheck> seen;
  PumpUntil([&] {
    EXPECT_EQ(swapChain->Present(0, 0), S_OK);
    seen = e2e::CheckColour(display, window, rgb);
    return seen && seen->others == 0 && seen->width == width && seen->height == height;
  });
  return seen;
}

class ScreenTest : public testing::TestWithParam<D3D10_DRIVER_TYPE> {};

// The program's case first: a back buffer of the client area's size. Then the window is resized
// from outside, as a window manager would: the frame is stretched to the new client area, and
// once the window has its old size again the frame is shown 1:1 again.
TEST_P(ScreenTest, FillsTheClientAreaAtEverySize) {
  e2e::XConnection x;
  ASSERT_TRUE(x.ok()) << "no connection to the X server";
  TestWindow window(320, 240, WS_OVERLAPPEDWINDOW | WS_VISIBLE, kScreenTitle);
  const std::optional<::Window> xWindow =
      e2e::WaitForViewable(x.get(), kScreenTitle, e2e::After(e2e::Seconds(5)));
  ASSERT_TRUE(xWindow) << "the window did not appear on the X server";
  const TestWindow::Size first = window.ClientSize();

  Pipeline pipeline;
  pipeline.Create(GetParam(), ProgramDesc(window.get()));
  if (HasFatalFailure()) return;

  struct SizeCase {
    const char* name;
    LONG width;
    LONG height;
    FLOAT colour[4];
    std::uint32_t rgb;
  };
  const SizeCase cases[] = {
      {"at the buffer's size", first.width, first.height, {1.0f, 0.5f, 0.25f, 1.0f}, 0xff8040},
      {"stretched larger", 400, 300, {0.0f, 0.6f, 1.0f, 1.0f}, 0x0099ff},
      {"shrunk", 100, 60, {1.0f, 1.0f, 0.0f, 1.0f}, 0xffff00},
      {"at the buffer's size again", first.width, first.height, {0.2f, 0.0f, 0.4f, 1.0f}, 0x330066},
  };
  for (const SizeCase& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(e2e::Resize(x.get(), *xWindow, row.width, row.height));
    XFlush(x.get());
    ASSERT_TRUE(PumpUntil([&] {
      const TestWindow::Size now = window.ClientSize();
      return now.width == row.width && now.height == row.height;
    })) << "the client area did not take the new size";
    pipeline.device->ClearRenderTargetView(pipeline.view.get(), row.colour);
    const auto seen = PresentUntilShown(x.get(), *xWindow, pipeline.swapChain.get(), row.rgb,
                                        row.width, row.height);
    EXPECT_TRUE(seen && seen->others == 0 && seen->width == row.width && seen->height == row.height)
        << e2e::DescribeColours(seen);
  }
}

// Two swap chains on one window: the window shows the frame of whichever presented last, also
// after one of them has made new buffers (ResizeBuffers).
TEST_P(ScreenTest, ShowsTheSwapChainThatPresentedLast) {
  e2e::XConnection x;
  ASSERT_TRUE(x.ok()) << "no connection to the X server";
  constexpr const char* kTitle = "Direct3D 10 two swap chains test";
  TestWindow window(320, 240, WS_OVERLAPPEDWINDOW | WS_VISIBLE, kTitle);
  const std::optional<::Window> xWindow =
      e2e::WaitForViewable(x.get(), kTitle, e2e::After(e2e::Seconds(5)));
  ASSERT_TRUE(xWindow) << "the window did not appear on the X server";
  const TestWindow::Size size = window.ClientSize();

  Pipeline first;
  first.Create(GetParam(), ProgramDesc(window.get()));
  Pipeline second;
  second.Create(GetParam(), ProgramDesc(window.get()));
  if (HasFatalFailure()) return;
  const FLOAT red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  const FLOAT green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  first.device->ClearRenderTargetView(first.view.get(), red);
  second.device->ClearRenderTargetView(second.view.get(), green);

  const auto shows = [&](Pipeline& pipeline, std::uint32_t rgb) {
    const auto seen = PresentUntilShown(x.get(), *xWindow, pipeline.swapChain.get(), rgb,
                                        size.width, size.height);
    EXPECT_TRUE(seen && seen->others == 0) << e2e::DescribeColours(seen);
  };
  {
    SCOPED_TRACE("the first, then the second, then the first again");
    shows(first, 0xff0000);
    shows(second, 0x00ff00);
    shows(first, 0xff0000);
  }

  // New buffers for the first: nothing may hold the old one.
  first.device->OMSetRenderTargets(0, nullptr, nullptr);
  first.view.Reset();
  first.backBuffer.Reset();
  ASSERT_EQ(first.swapChain->ResizeBuffers(1, 0, 0, DXGI_FORMAT_UNKNOWN, 0), S_OK);
  ASSERT_EQ(first.swapChain->GetBuffer(0, IID_ID3D10Texture2D, first.backBuffer.PutVoid()), S_OK);
  ASSERT_EQ(first.device->CreateRenderTargetView(first.backBuffer.get(), nullptr, first.view.Put()),
            S_OK);
  const FLOAT blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  first.device->ClearRenderTargetView(first.view.get(), blue);
  {
    SCOPED_TRACE("after the first's ResizeBuffers: the first, then the second");
    shows(first, 0x0000ff);
    shows(second, 0x00ff00);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ScreenTest, testing::ValuesIn(TestedDriverTypes()),
                         DriverTypeName);

// Without MIT-SHM (a server on another machine, or one started without it) the reference device
// shows its frames through SDL's window surface. The probe program presents on a private Xvfb
// that lacks the extension, and the test reads the window from that server.
TEST(ScreenFallbackTest, ShowsFramesWithoutSharedMemory) {
  e2e::ScratchDirectory scratch;
  e2e::Xvfb server({"-extension", "MIT-SHM"}, scratch.Path("xvfb.log"));
  ASSERT_TRUE(server.ok()) << server.error();
  e2e::XConnection x(server.display().c_str());
  ASSERT_TRUE(x.ok());

  e2e::ChildProcess probe({PRESENT_PROBE}, e2e::Environment({{"DISPLAY", server.display()}}),
                          scratch.Path("probe.log"));
  ASSERT_TRUE(probe.started()) << probe.error();
  const std::optional<::Window> window =
      e2e::WaitForViewable(x.get(), "Direct3D 10 present probe", e2e::After(e2e::Seconds(10)));
  ASSERT_TRUE(window) << "the probe's window did not appear; it wrote: " << probe.Output();

  std::optional<e2e::ColourCheck> seen;
  const auto deadline = e2e::After(e2e::Seconds(10));
  while (e2e::Clock::now() < deadline && probe.Running()) {
    seen = e2e::CheckColour(x.get(), *window, 0xff8040);
    if (seen && seen->others == 0) break;
  }
  EXPECT_TRUE(seen && seen->others == 0 && seen->width == 320 && seen->height == 240)
      << e2e::DescribeColours(seen) << "; the probe wrote: " << probe.Output();

  ASSERT_TRUE(e2e::SendCloseRequest(x.get(), *window));
  const std::optional<e2e::ExitStatus> status = probe.WaitUntil(e2e::After(e2e::Seconds(10)));
  ASSERT_TRUE(status) << "the probe did not end when asked to close";
  EXPECT_TRUE(status->exited && status->code == 0)
      << status->Describe() << "; the probe wrote: " << probe.Output();
}

}  // namespace
}  // namespace d3d10_test
