// Texels, read back through the API: clears set every texel whatever the viewport, with Windows'
// conversions; staging textures, copies and maps as the reading relies on them.
#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d10_test_support.h"

namespace d3d10_test {
namespace {

struct BufferSize {
  const char* name;
  UINT width;  // 0: the client area's
  UINT height;
};

// The back buffer at the client area's size (natively, the CPU device then draws straight into
// the window system's memory) and at another size (it draws into memory of its own).
const BufferSize kBufferSizes[] = {{"client size", 0, 0}, {"64x32", 64, 32}};

class ClearTest : public testing::TestWithParam<D3D10_DRIVER_TYPE> {};

TEST_P(ClearTest, SetsEveryTexelWhateverTheViewport) {
  struct ViewportCase {
    const char* name;
    UINT count;
    D3D10_VIEWPORT viewport;
  };
  const ViewportCase viewports[] = {
      {"the program's viewport", 1, {0, 0, 64, 32, 0.0f, 1.0f}},
      {"one texel", 1, {3, 3, 1, 1, 0.0f, 1.0f}},
      {"off the texture", 1, {1000, 1000, 10, 10, 0.0f, 1.0f}},
      {"no viewport", 0, {}},
  };
  // Two colours in turn, so that a clear that did nothing would show.
  const FLOAT colours[2][4] = {{1.0f, 0.5f, 0.25f, 0.75f}, {0.0f, 0.2f, 0.6f, 1.0f}};
  const std::uint32_t expected[2] = {Texel(0xff, 0x80, 0x40, 0xbf), Texel(0x00, 0x33, 0x99, 0xff)};

  for (const BufferSize& size : kBufferSizes) {
    Pipeline pipeline;
    pipeline.Create(GetParam(), ProgramDesc(SharedWindow(), size.width, size.height));
    if (HasFatalFailure()) return;
    D3D10_TEXTURE2D_DESC desc;
    pipeline.backBuffer->GetDesc(&desc);
    int turn = 0;
    for (const ViewportCase& row : viewports) {
      SCOPED_TRACE(testing::Message() << size.name << ", " << row.name);
      pipeline.device->RSSetViewports(row.count, &row.viewport);
      pipeline.device->ClearRenderTargetView(pipeline.view.get(), colours[turn]);
      const std::vector<std::uint32_t> texels =
          ReadTexels(pipeline.device.get(), pipeline.backBuffer.get());
      ASSERT_EQ(texels.size(), static_cast<std::size_t>(desc.Width) * desc.Height);
      std::string first;
      EXPECT_EQ(CountUnlike(texels, expected[turn], desc.Width, &first), 0u) << first;
      turn = 1 - turn;
    }
    // A NULL view is ignored.
    pipeline.device->ClearRenderTargetView(NULL, colours[turn]);
    std::string first;
    EXPECT_EQ(CountUnlike(ReadTexels(pipeline.device.get(), pipeline.backBuffer.get()),
                          expected[1 - turn], desc.Width, &first),
              0u)
        << first;
  }
}

// Each channel is clamped to [0, 1] and rounded to the nearest 8-bit value; through an sRGB view
// red, green and blue are encoded from linear to sRGB; a blue-first format stores blue first.
TEST_P(ClearTest, ConvertsTheColourAsThePlatformDoes) {
  struct ConversionCase {
    const char* name;
    DXGI_FORMAT bufferFormat;
    DXGI_FORMAT viewFormat;  // UNKNOWN: the buffer's
    FLOAT colour[4];
    std::uint8_t bytes[4];
  };
  const ConversionCase cases[] = {
      {"rounding to nearest",
       DXGI_FORMAT_R8G8B8A8_UNORM,
       DXGI_FORMAT_UNKNOWN,
       {0.999f, 0.001f, 0.5f, 0.75f},
       {0xff, 0x00, 0x80, 0xbf}},
      {"clamping",
       DXGI_FORMAT_R8G8B8A8_UNORM,
       DXGI_FORMAT_UNKNOWN,
       {2.0f, -1.0f, 1.0f, 0.0f},
       {0xff, 0x00, 0xff, 0x00}},
      {"an sRGB buffer",
       DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
       DXGI_FORMAT_UNKNOWN,
       {0.5f, 0.2f, 1.0f, 0.5f},
       {0xbc, 0x7c, 0xff, 0x80}},
      {"an sRGB view of a linear buffer",
       DXGI_FORMAT_R8G8B8A8_UNORM,
       DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
       {0.5f, 0.2f, 1.0f, 0.5f},
       {0xbc, 0x7c, 0xff, 0x80}},
      {"a linear view of an sRGB buffer",
       DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
       DXGI_FORMAT_R8G8B8A8_UNORM,
       {0.5f, 0.2f, 1.0f, 0.5f},
       {0x80, 0x33, 0xff, 0x80}},
      {"blue first",
       DXGI_FORMAT_B8G8R8A8_UNORM,
       DXGI_FORMAT_UNKNOWN,
       {1.0f, 0.5f, 0.25f, 0.75f},
       {0x40, 0x80, 0xff, 0xbf}},
  };
  for (const ConversionCase& row : cases) {
    SCOPED_TRACE(row.name);
    DXGI_SWAP_CHAIN_DESC desc = ProgramDesc(SharedWindow(), 16, 8);
    desc.BufferDesc.Format = row.bufferFormat;
    Pipeline pipeline;
    pipeline.Create(GetParam(), desc);
    if (HasFatalFailure()) return;
    Ref<ID3D10RenderTargetView> view;
    D3D10_RENDER_TARGET_VIEW_DESC viewDesc = {};
    viewDesc.Format = row.viewFormat;
    viewDesc.ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2D;
    ASSERT_EQ(
        pipeline.device->CreateRenderTargetView(pipeline.backBuffer.get(), &viewDesc, view.Put()),
        S_OK);
    pipeline.device->ClearRenderTargetView(view.get(), row.colour);
    std::string first;
    EXPECT_EQ(
        CountUnlike(ReadTexels(pipeline.device.get(), pipeline.backBuffer.get()),
                    Texel(row.bytes[0], row.bytes[1], row.bytes[2], row.bytes[3]), 16, &first),
        0u)
        << first;
  }
}

// Channels whose value times 255 is, in float arithmetic, exactly halfway between two 8-bit
// values. Direct3D's FLOAT to UNORM rule adds 0.5 and drops the fraction, so each rounds up,
// where rounding to even would go down; winport's two devices must agree on the rule exactly.
// Windows lets hardware land 0.6 of a unit either side, so under Wine either neighbour passes.
TEST_P(ClearTest, RoundsExactTiesUp) {
  const FLOAT colour[4] = {0x1.fbfbfcp-2f, 0x1.414142p-7f, 0x1.030304p-2f, 0x1.fefefep-1f};
  const std::uint8_t up[4] = {127, 3, 65, 255};  // from 126.5, 2.5, 64.5, 254.5
  for (const BufferSize& size : kBufferSizes) {
    SCOPED_TRACE(size.name);
    Pipeline pipeline;
    pipeline.Create(GetParam(), ProgramDesc(SharedWindow(), size.width, size.height));
    if (HasFatalFailure()) return;
    pipeline.device->ClearRenderTargetView(pipeline.view.get(), colour);
    const std::vector<std::uint32_t> texels =
        ReadTexels(pipeline.device.get(), pipeline.backBuffer.get());
    ASSERT_FALSE(texels.empty());
    if (!kUnderWine) {
      D3D10_TEXTURE2D_DESC desc;
      pipeline.backBuffer->GetDesc(&desc);
      std::string first;
      EXPECT_EQ(CountUnlike(texels, Texel(up[0], up[1], up[2], up[3]), desc.Width, &first), 0u)
          << first;
      continue;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(texels.data());
    for (int channel = 0; channel < 4; ++channel) {
      EXPECT_TRUE(bytes[channel] == up[channel] || bytes[channel] == up[channel] - 1)
          << "channel " << channel << ": " << int{bytes[channel]};
    }
  }
}

// With the sequential swap effect the back buffer keeps the presented frame (with discard it is
// undefined after Present).
TEST_P(ClearTest, SequentialSwapChainKeepsTheFrameAfterPresent) {
  const FLOAT colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (const BufferSize& size : kBufferSizes) {
    SCOPED_TRACE(size.name);
    DXGI_SWAP_CHAIN_DESC desc = ProgramDesc(SharedWindow(), size.width, size.height);
    desc.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
    Pipeline pipeline;
    pipeline.Create(GetParam(), desc);
    if (HasFatalFailure()) return;
    D3D10_TEXTURE2D_DESC texture;
    pipeline.backBuffer->GetDesc(&texture);
    pipeline.device->ClearRenderTargetView(pipeline.view.get(), colour);
    for (int frame = 0; frame < 3; ++frame) {
      ASSERT_EQ(pipeline.swapChain->Present(0, 0), S_OK);
      std::string first;
      EXPECT_EQ(CountUnlike(ReadTexels(pipeline.device.get(), pipeline.backBuffer.get()),
                            Texel(0x40, 0x80, 0xbf, 0xff), texture.Width, &first),
                0u)
          << "after present " << frame + 1 << ": " << first;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ClearTest, testing::ValuesIn(TestedDriverTypes()),
                         DriverTypeName);

class StagingTest : public testing::TestWithParam<D3D10_DRIVER_TYPE> {
 protected:
  void SetUp() override { pipeline_.Create(GetParam(), ProgramDesc(SharedWindow(), 64, 32)); }

  static D3D10_TEXTURE2D_DESC StagingDesc(UINT width = 64, UINT height = 32) {
    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D10_USAGE_STAGING;
    desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    return desc;
  }

  Pipeline pipeline_;
};

// A staging texture is never bound, always reachable by the CPU, and has a size.
TEST_P(StagingTest, ChecksTheDescription) {
  struct TextureCase {
    const char* name;
    void (*change)(D3D10_TEXTURE2D_DESC& desc);
    HRESULT expected;
  };
  const TextureCase cases[] = {
      {"reading", [](D3D10_TEXTURE2D_DESC&) {}, S_OK},
      {"reading and writing",
       [](D3D10_TEXTURE2D_DESC& d) { d.CPUAccessFlags |= D3D10_CPU_ACCESS_WRITE; }, S_OK},
      {"blue first", [](D3D10_TEXTURE2D_DESC& d) { d.Format = DXGI_FORMAT_B8G8R8A8_UNORM; }, S_OK},
      {"bound as a render target",
       [](D3D10_TEXTURE2D_DESC& d) { d.BindFlags = D3D10_BIND_RENDER_TARGET; }, E_INVALIDARG},
      {"no CPU access", [](D3D10_TEXTURE2D_DESC& d) { d.CPUAccessFlags = 0; }, E_INVALIDARG},
      {"no width", [](D3D10_TEXTURE2D_DESC& d) { d.Width = 0; }, E_INVALIDARG},
  };
  for (const TextureCase& row : cases) {
    SCOPED_TRACE(row.name);
    D3D10_TEXTURE2D_DESC desc = StagingDesc();
    row.change(desc);
    ID3D10Texture2D* texture = reinterpret_cast<ID3D10Texture2D*>(0x1234);
    const HRESULT result = pipeline_.device->CreateTexture2D(&desc, NULL, &texture);
    EXPECT_EQ(result, row.expected) << HexResult(result);
    if (SUCCEEDED(result)) {
      ASSERT_NE(texture, nullptr);
      D3D10_TEXTURE2D_DESC got;
      texture->GetDesc(&got);
      EXPECT_EQ(got.CPUAccessFlags, desc.CPUAccessFlags);
      EXPECT_EQ(got.Usage, D3D10_USAGE_STAGING);
      EXPECT_EQ(texture->Release(), 0u);
    } else if (!kUnderWine) {
      // Wine (8.0 at least) leaves the out pointer as it was; winport clears it, as COM asks.
      EXPECT_EQ(texture, nullptr);
    }
  }
}

// Maps give the CPU what its access allows, of the one subresource, of staging textures only.
TEST_P(StagingTest, MapsWhatTheCpuMayReach) {
  Ref<ID3D10Texture2D> staging;
  D3D10_TEXTURE2D_DESC desc = StagingDesc();
  ASSERT_EQ(pipeline_.device->CreateTexture2D(&desc, NULL, staging.Put()), S_OK);
  D3D10_MAPPED_TEXTURE2D mapped = {};
  ASSERT_EQ(staging->Map(0, D3D10_MAP_READ, 0, &mapped), S_OK);
  EXPECT_NE(mapped.pData, nullptr);
  EXPECT_GE(mapped.RowPitch, 64u * 4);
  staging->Unmap(0);
  EXPECT_EQ(staging->Map(1, D3D10_MAP_READ, 0, &mapped), E_INVALIDARG) << "subresource 1";
  EXPECT_EQ(staging->Map(0, D3D10_MAP_WRITE, 0, &mapped), E_INVALIDARG) << "a read-only texture";
  EXPECT_EQ(pipeline_.backBuffer->Map(0, D3D10_MAP_READ, 0, &mapped), E_INVALIDARG)
      << "the back buffer";
}

// A copy between resources of different sizes is ignored: the destination keeps its texels (here
// the initial data it was made with).
TEST_P(StagingTest, IgnoresCopiesBetweenSizes) {
  const FLOAT red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  pipeline_.device->ClearRenderTargetView(pipeline_.view.get(), red);
  std::vector<std::uint32_t> pattern(10 * 4);
  for (std::size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<std::uint32_t>(i * 7919);
  D3D10_SUBRESOURCE_DATA initial = {pattern.data(), 10 * 4, 0};
  D3D10_TEXTURE2D_DESC desc = StagingDesc(10, 4);
  Ref<ID3D10Texture2D> small;
  ASSERT_EQ(pipeline_.device->CreateTexture2D(&desc, &initial, small.Put()), S_OK);
  pipeline_.device->CopyResource(small.get(), pipeline_.backBuffer.get());
  EXPECT_EQ(ReadTexels(pipeline_.device.get(), small.get()), pattern);
}

INSTANTIATE_TEST_SUITE_P(Drivers, StagingTest, testing::ValuesIn(TestedDriverTypes()),
                         DriverTypeName);

}  // namespace
}  // namespace d3d10_test
