// The swap chain's full screen, its buffers' resizing and its window association: what a program
// that grows from the tutorial calls next (SetFullscreenState, ResizeBuffers on WM_SIZE,
// MakeWindowAssociation), and Alt+Enter, which every swap chain takes by default.
#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "d3d10_test_support.h"

namespace d3d10_test {
namespace {

struct ScreenSize {
  int width;
  int height;
};

ScreenSize Screen() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

BOOL FullscreenStateOf(IDXGISwapChain* swapChain) {
  BOOL fullscreen = -1;
  EXPECT_EQ(swapChain->GetFullscreenState(&fullscreen, NULL), S_OK);
  return fullscreen;
}

// Alt+Enter as the window gets it from the keyboard, through the queue, where DXGI watches.
void PressAltEnter(HWND window) {
  const LPARAM altEnter = static_cast<LPARAM>(1u | (0x1Cu << 16) | (KF_ALTDOWN << 16));
  ASSERT_TRUE(PostMessageA(window, WM_SYSKEYDOWN, VK_RETURN, altEnter));
  PumpMessages();
}

class FullScreenTest : public testing::TestWithParam<D3D10_DRIVER_TYPE> {
 protected:
  void SetUp() override {
    SizeMessages().clear();
    windowed_ = window_.ClientSize();
  }
  void TearDown() override {
    // Windows refuses to release a swap chain that is still full screen.
    if (pipeline_.swapChain) pipeline_.swapChain->SetFullscreenState(FALSE, NULL);
  }

  // The last WM_SIZE of the window, or nothing.
  const SizeMessage* LastSize() const {
    const SizeMessage* last = nullptr;
    for (const SizeMessage& m : SizeMessages()) {
      if (m.window == window_.get()) last = &m;
    }
    return last;
  }

  void ExpectCoversTheScreen() {
    const ScreenSize screen = Screen();
    const TestWindow::Size client = window_.ClientSize();
    EXPECT_EQ(client.width, screen.width);
    EXPECT_EQ(client.height, screen.height);
    const SizeMessage* size = LastSize();
    ASSERT_NE(size, nullptr) << "no WM_SIZE";
    EXPECT_EQ(size->width, screen.width);
    EXPECT_EQ(size->height, screen.height);
  }

  void ExpectWindowedAsBefore() {
    const TestWindow::Size client = window_.ClientSize();
    EXPECT_EQ(client.width, windowed_.width);
    EXPECT_EQ(client.height, windowed_.height);
    const SizeMessage* size = LastSize();
    ASSERT_NE(size, nullptr) << "no WM_SIZE";
    EXPECT_EQ(size->width, windowed_.width);
    EXPECT_EQ(size->height, windowed_.height);
  }

  TestWindow window_{320, 240};
  TestWindow::Size windowed_ = {};
  Pipeline pipeline_;
};

// Each call and what it gives: its result, the state it reports, and the WM_SIZE of the window's
// new client area.
TEST_P(FullScreenTest, SetFullscreenStateSwitchesAndReports) {
  pipeline_.Create(GetParam(), ProgramDesc(window_.get()));
  ASSERT_TRUE(pipeline_.swapChain);
  IDXGISwapChain* swapChain = pipeline_.swapChain.get();
  EXPECT_EQ(FullscreenStateOf(swapChain), FALSE);

  Ref<IDXGIOutput> output;
  ASSERT_EQ(swapChain->GetContainingOutput(output.Put()), S_OK);
  struct Step {
    const char* name;
    BOOL fullscreen;
    bool withOutput;
    HRESULT expected;
    BOOL stateAfter;
    bool switches;  // the window changes, and gets its WM_SIZE
  };
  const Step steps[] = {
      {"to full screen", TRUE, false, S_OK, TRUE, true},
      {"to full screen again", TRUE, false, S_OK, TRUE, false},
      {"windowed, naming an output", FALSE, true, DXGI_ERROR_INVALID_CALL, TRUE, false},
      {"windowed", FALSE, false, S_OK, FALSE, true},
      {"windowed again", FALSE, false, S_OK, FALSE, false},
      {"to full screen on the window's output", TRUE, true, S_OK, TRUE, true},
      {"windowed once more", FALSE, false, S_OK, FALSE, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    SizeMessages().clear();
    const HRESULT result =
        swapChain->SetFullscreenState(step.fullscreen, step.withOutput ? output.get() : NULL);
    EXPECT_EQ(result, step.expected) << HexResult(result);
    PumpMessages();
    EXPECT_EQ(FullscreenStateOf(swapChain), step.stateAfter);
    DXGI_SWAP_CHAIN_DESC desc = {};
    ASSERT_EQ(swapChain->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Windowed, step.stateAfter ? FALSE : TRUE);
    // The buffers keep their size: the frames are stretched to the screen.
    EXPECT_EQ(desc.BufferDesc.Width, static_cast<UINT>(windowed_.width));
    Ref<IDXGIOutput> target;
    BOOL fullscreen = FALSE;
    ASSERT_EQ(swapChain->GetFullscreenState(&fullscreen, target.Put()), S_OK);
    EXPECT_EQ(target.get() != NULL, fullscreen != FALSE) << "an output only while full screen";
    if (step.switches && step.fullscreen) ExpectCoversTheScreen();
    if (step.switches && !step.fullscreen) ExpectWindowedAsBefore();
    if (!step.switches) {
      EXPECT_EQ(LastSize(), nullptr) << "WM_SIZE without a change";
    }
    if (step.expected == S_OK) {
      const HRESULT present = swapChain->Present(0, 0);
      EXPECT_EQ(present, S_OK) << HexResult(present);
    }
  }
}

// Alt+Enter switches by default, and back; the factory that made the swap chain can turn it off.
TEST_P(FullScreenTest, AltEnterSwitchesUnlessTheWindowAssociationSaysNo) {
  pipeline_.Create(GetParam(), ProgramDesc(window_.get()));
  ASSERT_TRUE(pipeline_.swapChain);
  IDXGISwapChain* swapChain = pipeline_.swapChain.get();

  PressAltEnter(window_.get());
  EXPECT_EQ(FullscreenStateOf(swapChain), TRUE);
  ExpectCoversTheScreen();
  SizeMessages().clear();
  PressAltEnter(window_.get());
  EXPECT_EQ(FullscreenStateOf(swapChain), FALSE);
  ExpectWindowedAsBefore();

  Ref<IDXGIFactory> factory;
  ASSERT_EQ(swapChain->GetParent(IID_IDXGIFactory, factory.PutVoid()), S_OK);
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->MakeWindowAssociation(window_.get(), DXGI_MWA_VALID + 1),
            DXGI_ERROR_INVALID_CALL);
  for (const UINT flags : {DXGI_MWA_NO_ALT_ENTER, DXGI_MWA_NO_WINDOW_CHANGES}) {
    SCOPED_TRACE(flags);
    ASSERT_EQ(factory->MakeWindowAssociation(window_.get(), flags), S_OK);
    PressAltEnter(window_.get());
    EXPECT_EQ(FullscreenStateOf(swapChain), FALSE);
  }
  // Windows of another factory's association are not this swap chain's business.
  ASSERT_EQ(factory->MakeWindowAssociation(window_.get(), 0), S_OK);
  Ref<IDXGIFactory> other;
  ASSERT_EQ(CreateDXGIFactory(IID_IDXGIFactory, other.PutVoid()), S_OK);
  ASSERT_EQ(other->MakeWindowAssociation(window_.get(), DXGI_MWA_NO_ALT_ENTER), S_OK);
  PressAltEnter(window_.get());
  EXPECT_EQ(FullscreenStateOf(swapChain), TRUE);
}

// Windowed = FALSE starts full screen at once; minimised, a full-screen swap chain is occluded.
TEST_P(FullScreenTest, StartsFullScreenAndIsOccludedWhenMinimised) {
  DXGI_SWAP_CHAIN_DESC desc = ProgramDesc(window_.get());
  desc.Windowed = FALSE;
  pipeline_.Create(GetParam(), desc);
  ASSERT_TRUE(pipeline_.swapChain);
  IDXGISwapChain* swapChain = pipeline_.swapChain.get();
  EXPECT_EQ(FullscreenStateOf(swapChain), TRUE);
  ExpectCoversTheScreen();
  EXPECT_EQ(swapChain->Present(0, 0), S_OK);

  ShowWindow(window_.get(), SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return IsIconic(window_.get()) != FALSE; }));
  EXPECT_EQ(swapChain->Present(0, 0), DXGI_STATUS_OCCLUDED);
}

// Two swap chains on one window, each switching it in turn: neither says full screen while the
// window is windowed, and each can still make it full screen, whichever switched it last.
TEST_P(FullScreenTest, SwapChainsOnOneWindowReportWhatTheWindowIs) {
  if (UnderWineOf({8, 10})) {
    GTEST_SKIP() << AboutRunningWine(
        "keeps each swap chain's state apart from the window: after the first gives the window "
        "back, the second still says full screen");
  }
  pipeline_.Create(GetParam(), ProgramDesc(window_.get()));
  Pipeline second;
  second.Create(GetParam(), ProgramDesc(window_.get()));
  ASSERT_TRUE(pipeline_.swapChain && second.swapChain);
  IDXGISwapChain* chains[] = {pipeline_.swapChain.get(), second.swapChain.get()};
  const ScreenSize screen = Screen();
  struct Step {
    int chain;
    BOOL fullscreen;
  };
  const Step steps[] = {{0, TRUE}, {1, TRUE}, {0, FALSE}, {1, TRUE}, {1, FALSE}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.chain == 0 ? "first" : "second") +
                 (step.fullscreen ? " to full screen" : " windowed"));
    const HRESULT result = chains[step.chain]->SetFullscreenState(step.fullscreen, NULL);
    EXPECT_EQ(result, S_OK) << HexResult(result);
    PumpMessages();
    const TestWindow::Size client = window_.ClientSize();
    const bool covers = client.width == screen.width && client.height == screen.height;
    EXPECT_TRUE(covers || !step.fullscreen) << client.width << "x" << client.height;
    for (IDXGISwapChain* chain : chains) {
      EXPECT_FALSE(FullscreenStateOf(chain) && !covers)
          << "a swap chain says full screen; the window is windowed";
    }
  }
  second.swapChain->SetFullscreenState(FALSE, NULL);
}

// ResizeBuffers replaces the buffers only when nothing holds them: neither a reference of the
// program's nor a view (which holds its texture), bound or not.
TEST_P(FullScreenTest, ResizeBuffersOnlyWhenTheBuffersAreFree) {
  pipeline_.Create(GetParam(), ProgramDesc(window_.get()));
  ASSERT_TRUE(pipeline_.swapChain);
  IDXGISwapChain* swapChain = pipeline_.swapChain.get();

  EXPECT_EQ(swapChain->ResizeBuffers(1, 200, 100, DXGI_FORMAT_UNKNOWN, 0), DXGI_ERROR_INVALID_CALL)
      << "the back buffer and a bound view of it are held";
  // Windows documents a view, and a view bound to the device, as references to the buffer that
  // must go first.
  std::string note;
  const HRESULT viewHeld =
      Expected(DXGI_ERROR_INVALID_CALL, DXGI_ERROR_INVALID_CALL, nullptr,
               {{{8, 10}, S_OK, "counts only the program's own references to the buffer"}}, &note);
  pipeline_.backBuffer.Reset();
  EXPECT_EQ(swapChain->ResizeBuffers(1, 200, 100, DXGI_FORMAT_UNKNOWN, 0), viewHeld)
      << "a bound view is held " << note;
  pipeline_.device->OMSetRenderTargets(0, NULL, NULL);
  EXPECT_EQ(swapChain->ResizeBuffers(1, 200, 100, DXGI_FORMAT_UNKNOWN, 0), viewHeld)
      << "the program's view is held " << note;
  pipeline_.view.Reset();

  struct Resize {
    UINT width;
    UINT height;
    DXGI_FORMAT format;
    UINT expectedWidth;  // 0: the client area's
    UINT expectedHeight;
    DXGI_FORMAT expectedFormat;
  };
  const Resize resizes[] = {
      {200, 100, DXGI_FORMAT_UNKNOWN, 200, 100, DXGI_FORMAT_R8G8B8A8_UNORM},
      {0, 0, DXGI_FORMAT_B8G8R8A8_UNORM, 0, 0, DXGI_FORMAT_B8G8R8A8_UNORM},
  };
  for (const Resize& row : resizes) {
    const HRESULT result = swapChain->ResizeBuffers(1, row.width, row.height, row.format, 0);
    ASSERT_EQ(result, S_OK) << HexResult(result);
    const TestWindow::Size client = window_.ClientSize();
    const UINT width = row.expectedWidth != 0 ? row.expectedWidth : static_cast<UINT>(client.width);
    const UINT height =
        row.expectedHeight != 0 ? row.expectedHeight : static_cast<UINT>(client.height);
    DXGI_SWAP_CHAIN_DESC desc = {};
    ASSERT_EQ(swapChain->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.BufferDesc.Width, width);
    EXPECT_EQ(desc.BufferDesc.Height, height);
    EXPECT_EQ(desc.BufferDesc.Format, row.expectedFormat);
    // The new buffer is there to draw on and to present.
    Ref<ID3D10Texture2D> buffer;
    ASSERT_EQ(swapChain->GetBuffer(0, IID_ID3D10Texture2D, buffer.PutVoid()), S_OK);
    D3D10_TEXTURE2D_DESC texture = {};
    buffer->GetDesc(&texture);
    EXPECT_EQ(texture.Width, width);
    EXPECT_EQ(texture.Height, height);
    Ref<ID3D10RenderTargetView> view;
    ASSERT_EQ(pipeline_.device->CreateRenderTargetView(buffer.get(), NULL, view.Put()), S_OK);
    const FLOAT red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    pipeline_.device->ClearRenderTargetView(view.get(), red);
    std::string first;
    const std::uint32_t expected = row.expectedFormat == DXGI_FORMAT_B8G8R8A8_UNORM
                                       ? Texel(0, 0, 255, 255)
                                       : Texel(255, 0, 0, 255);
    EXPECT_EQ(
        CountUnlike(ReadTexels(pipeline_.device.get(), buffer.get()), expected, width, &first), 0u)
        << first;
    EXPECT_EQ(swapChain->Present(0, 0), S_OK);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, FullScreenTest, testing::ValuesIn(TestedDriverTypes()),
                         DriverTypeName);

}  // namespace
}  // namespace d3d10_test
