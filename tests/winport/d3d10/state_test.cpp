// Render target views and the device state read back through the getters: views as made from
// each kind of description, the bound render targets and the viewports.
#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "d3d10_test_support.h"

namespace d3d10_test {
namespace {

class StateTest : public testing::TestWithParam<D3D10_DRIVER_TYPE> {
 protected:
  void SetUp() override { pipeline_.Create(GetParam(), ProgramDesc(SharedWindow(), 64, 32)); }

  Pipeline pipeline_;
};

// Without a description a view sees the whole texture in its own format; a description is
// checked against the texture (one mip level, one slice, a format of the texture's family).
TEST_P(StateTest, MakesRenderTargetViewsAsDescribed) {
  struct ViewCase {
    const char* name;
    bool passDesc;
    DXGI_FORMAT format;
    D3D10_RTV_DIMENSION dimension;
    UINT mipSlice;
    HRESULT expected;
    DXGI_FORMAT resolvedFormat;
  };
  const ViewCase cases[] = {
      {"no description", false, DXGI_FORMAT_UNKNOWN, D3D10_RTV_DIMENSION_UNKNOWN, 0, S_OK,
       DXGI_FORMAT_R8G8B8A8_UNORM},
      {"the texture's format", true, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2D, 0,
       S_OK, DXGI_FORMAT_R8G8B8A8_UNORM},
      {"format UNKNOWN", true, DXGI_FORMAT_UNKNOWN, D3D10_RTV_DIMENSION_TEXTURE2D, 0, S_OK,
       DXGI_FORMAT_R8G8B8A8_UNORM},
      {"the sRGB format of the family", true, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
       D3D10_RTV_DIMENSION_TEXTURE2D, 0, S_OK, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
      {"a format of another family", true, DXGI_FORMAT_B8G8R8A8_UNORM,
       D3D10_RTV_DIMENSION_TEXTURE2D, 0, E_INVALIDARG, DXGI_FORMAT_UNKNOWN},
      {"mip level 1 of a texture of one level", true, DXGI_FORMAT_R8G8B8A8_UNORM,
       D3D10_RTV_DIMENSION_TEXTURE2D, 1, E_INVALIDARG, DXGI_FORMAT_UNKNOWN},
      {"a one-dimensional view", true, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE1D, 0,
       E_INVALIDARG, DXGI_FORMAT_UNKNOWN},
      {"no dimension", true, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_UNKNOWN, 0,
       E_INVALIDARG, DXGI_FORMAT_UNKNOWN},
      {"an array of the one slice", true, DXGI_FORMAT_R8G8B8A8_UNORM,
       D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, S_OK, DXGI_FORMAT_R8G8B8A8_UNORM},
  };
  for (const ViewCase& row : cases) {
    SCOPED_TRACE(row.name);
    D3D10_RENDER_TARGET_VIEW_DESC desc = {};
    desc.Format = row.format;
    desc.ViewDimension = row.dimension;
    if (row.dimension == D3D10_RTV_DIMENSION_TEXTURE2DARRAY) {
      desc.Texture2DArray.MipSlice = row.mipSlice;
      desc.Texture2DArray.FirstArraySlice = 0;
      desc.Texture2DArray.ArraySize = 1;
    } else {
      desc.Texture2D.MipSlice = row.mipSlice;
    }
    ID3D10RenderTargetView* view = reinterpret_cast<ID3D10RenderTargetView*>(0x1234);
    const HRESULT result = pipeline_.device->CreateRenderTargetView(
        pipeline_.backBuffer.get(), row.passDesc ? &desc : NULL, &view);
    EXPECT_EQ(result, row.expected) << HexResult(result);
    if (FAILED(result)) {
      EXPECT_EQ(view, nullptr);
      continue;
    }
    Ref<ID3D10RenderTargetView> made(view);
    D3D10_RENDER_TARGET_VIEW_DESC got;
    std::memset(&got, 0xcc, sizeof got);
    made->GetDesc(&got);
    EXPECT_EQ(got.Format, row.resolvedFormat);
    const D3D10_RTV_DIMENSION dimension =
        row.passDesc ? row.dimension : D3D10_RTV_DIMENSION_TEXTURE2D;
    EXPECT_EQ(got.ViewDimension, dimension);
    EXPECT_EQ(got.Texture2D.MipSlice, 0u);
    Ref<ID3D10Resource> resource;
    made->GetResource(resource.Put());
    EXPECT_EQ(static_cast<void*>(resource.get()),
              static_cast<void*>(static_cast<ID3D10Resource*>(pipeline_.backBuffer.get())));
  }

  ID3D10RenderTargetView* view = reinterpret_cast<ID3D10RenderTargetView*>(0x1234);
  EXPECT_EQ(pipeline_.device->CreateRenderTargetView(NULL, NULL, &view), E_INVALIDARG);
  EXPECT_EQ(view, nullptr);
}

// A back buffer made without render target usage cannot be a render target.
TEST_P(StateTest, RefusesViewsOfTexturesThatAreNoRenderTargets) {
  DXGI_SWAP_CHAIN_DESC desc = ProgramDesc(SharedWindow(), 64, 32);
  desc.BufferUsage = DXGI_USAGE_SHADER_INPUT;
  Ref<IDXGISwapChain> swapChain;
  Ref<ID3D10Device> device;
  ASSERT_EQ(D3D10CreateDeviceAndSwapChain(NULL, GetParam(), NULL, 0, D3D10_SDK_VERSION, &desc,
                                          swapChain.Put(), device.Put()),
            S_OK);
  Ref<ID3D10Texture2D> backBuffer;
  ASSERT_EQ(swapChain->GetBuffer(0, IID_ID3D10Texture2D, backBuffer.PutVoid()), S_OK);
  Ref<ID3D10RenderTargetView> view;
  const HRESULT result = device->CreateRenderTargetView(backBuffer.get(), NULL, view.Put());
  std::string note;
  const HRESULT expected =
      Expected(E_INVALIDARG, E_INVALIDARG, nullptr,
               {{{8, 10}, S_OK, "does not check the bind flags; Windows does"}}, &note);
  EXPECT_EQ(result, expected) << HexResult(result) << " " << note;
}

// What OMSetRenderTargets binds, OMGetRenderTargets returns: the views in their slots, NULL in the
// others and for the depth-stencil view.
TEST_P(StateTest, ReturnsTheBoundRenderTargets) {
  struct BindCase {
    const char* name;
    UINT count;
    bool withView;
  };
  const BindCase cases[] = {
      {"the program's one view", 1, true},
      {"nothing", 0, false},
      {"the view again", 1, true},
      {"a NULL view", 1, false},
  };
  for (const BindCase& row : cases) {
    SCOPED_TRACE(row.name);
    ID3D10RenderTargetView* views[] = {row.withView ? pipeline_.view.get() : NULL};
    pipeline_.device->OMSetRenderTargets(row.count, views, NULL);

    ID3D10RenderTargetView* bound[3] = {reinterpret_cast<ID3D10RenderTargetView*>(0x1234),
                                        reinterpret_cast<ID3D10RenderTargetView*>(0x1234),
                                        reinterpret_cast<ID3D10RenderTargetView*>(0x1234)};
    ID3D10DepthStencilView* depthStencil = reinterpret_cast<ID3D10DepthStencilView*>(0x1234);
    pipeline_.device->OMGetRenderTargets(3, bound, &depthStencil);
    EXPECT_EQ(bound[0], row.withView ? pipeline_.view.get() : NULL);
    EXPECT_EQ(bound[1], nullptr);
    EXPECT_EQ(bound[2], nullptr);
    EXPECT_EQ(depthStencil, nullptr);
    for (ID3D10RenderTargetView* view : bound)
      if (view != nullptr) view->Release();
  }
}

// RSGetViewports: with no array, the number bound; with one, as many as asked for and bound, the
// asked-for slots past them zeroed, and the number written back.
TEST_P(StateTest, ReturnsTheBoundViewports) {
  UINT count = 99;
  pipeline_.device->RSGetViewports(&count, NULL);
  EXPECT_EQ(count, 0u) << "a new device has no viewports";

  const D3D10_VIEWPORT set[2] = {{1, 2, 3, 4, 0.0f, 1.0f}, {5, 6, 7, 8, 0.25f, 0.5f}};
  pipeline_.device->RSSetViewports(2, set);
  struct GetCase {
    UINT asked;
    UINT returned;
  };
  for (const GetCase& row : {GetCase{3, 2}, GetCase{2, 2}, GetCase{1, 1}}) {
    SCOPED_TRACE(testing::Message() << "asked for " << row.asked);
    D3D10_VIEWPORT got[4];
    std::memset(got, 0xcc, sizeof got);
    count = row.asked;
    pipeline_.device->RSGetViewports(&count, got);
    EXPECT_EQ(count, row.returned);
    for (UINT i = 0; i < 4; ++i) {
      D3D10_VIEWPORT expected;
      if (i < row.returned) {
        expected = set[i];
      } else if (i < row.asked) {
        expected = D3D10_VIEWPORT{};
      } else {
        std::memset(&expected, 0xcc, sizeof expected);  // untouched
      }
      EXPECT_EQ(std::memcmp(&got[i], &expected, sizeof expected), 0) << "slot " << i;
    }
  }

  count = 99;
  pipeline_.device->RSGetViewports(&count, NULL);
  EXPECT_EQ(count, 2u);
  D3D10_VIEWPORT tooMany[D3D10_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE + 1] = {};
  pipeline_.device->RSSetViewports(D3D10_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE + 1,
                                   tooMany);
  pipeline_.device->RSGetViewports(&count, NULL);
  EXPECT_EQ(count, 2u) << "more viewports than the pipeline has: the call is ignored";
  pipeline_.device->RSSetViewports(0, NULL);
  pipeline_.device->RSGetViewports(&count, NULL);
  EXPECT_EQ(count, 0u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, StateTest, testing::ValuesIn(TestedDriverTypes()),
                         DriverTypeName);

}  // namespace
}  // namespace d3d10_test
