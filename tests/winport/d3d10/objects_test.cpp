// The COM side of the objects: reference counts (the application's own, which binding and views
// leave alone), objects kept alive by their children, QueryInterface and GetBuffer.
#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d10_test_support.h"

namespace d3d10_test {
namespace {

class ObjectsTest : public testing::TestWithParam<D3D10_DRIVER_TYPE> {
 protected:
  void SetUp() override { pipeline_.Create(GetParam(), ProgramDesc(SharedWindow(), 64, 32)); }

  Pipeline pipeline_;
};

// The counts the application sees, as Wine's conformance tests check them: the swap chain and
// every child the application holds reference the device; views do not reference their texture,
// and binding a view leaves its count alone.
TEST_P(ObjectsTest, CountsOnlyTheApplicationsReferences) {
  // The pipeline holds: device (its own + swap chain + back buffer + view), swap chain, back
  // buffer, view.
  EXPECT_EQ(CountOf(pipeline_.device.get()), 4u);
  EXPECT_EQ(CountOf(pipeline_.swapChain.get()), 1u);
  EXPECT_EQ(CountOf(pipeline_.backBuffer.get()), 1u);
  EXPECT_EQ(CountOf(pipeline_.view.get()), 1u);

  {
    Ref<ID3D10Texture2D> again;
    ASSERT_EQ(pipeline_.swapChain->GetBuffer(0, IID_ID3D10Texture2D, again.PutVoid()), S_OK);
    EXPECT_EQ(again.get(), pipeline_.backBuffer.get()) << "GetBuffer returns the same buffer";
    EXPECT_EQ(CountOf(pipeline_.backBuffer.get()), 2u) << "a new reference each time";
  }
  {
    Ref<ID3D10Device> device;
    pipeline_.view->GetDevice(device.Put());
    EXPECT_EQ(device.get(), pipeline_.device.get());
    EXPECT_EQ(CountOf(pipeline_.device.get()), 5u);
  }
  {
    Ref<ID3D10Resource> resource;
    pipeline_.view->GetResource(resource.Put());
    EXPECT_EQ(static_cast<void*>(resource.get()),
              static_cast<void*>(static_cast<ID3D10Resource*>(pipeline_.backBuffer.get())));
    EXPECT_EQ(CountOf(pipeline_.backBuffer.get()), 2u);
  }
  {
    Ref<ID3D10RenderTargetView> second;
    ASSERT_EQ(
        pipeline_.device->CreateRenderTargetView(pipeline_.backBuffer.get(), NULL, second.Put()),
        S_OK);
    EXPECT_EQ(CountOf(second.get()), 1u);
    EXPECT_EQ(CountOf(pipeline_.backBuffer.get()), 1u) << "a view leaves its texture's count";
    EXPECT_EQ(CountOf(pipeline_.device.get()), 5u);
    ID3D10RenderTargetView* views[] = {second.get()};
    pipeline_.device->OMSetRenderTargets(1, views, NULL);
    EXPECT_EQ(CountOf(second.get()), 1u) << "binding leaves the view's count";
    Ref<ID3D10RenderTargetView> bound;
    pipeline_.device->OMGetRenderTargets(1, bound.Put(), NULL);
    EXPECT_EQ(bound.get(), second.get());
    EXPECT_EQ(CountOf(second.get()), 2u) << "OMGetRenderTargets returns a reference";
  }
  EXPECT_EQ(pipeline_.view->AddRef(), 2u);
  EXPECT_EQ(pipeline_.view->Release(), 1u);
}

// A view keeps its texture and, while the application holds it, its device: with everything else
// released, the view still clears its texture and the texture reads back through the device.
TEST_P(ObjectsTest, ChildrenKeepTheirTextureAndDevice) {
  if (UnderWineOf({10})) {
    GTEST_SKIP() << AboutRunningWine(
        "with the swap chain released while a view still holds its back buffer, one of Wine's "
        "threads writes to memory already freed, and a later device creation crashes in the heap");
  }
  Ref<ID3D10RenderTargetView> view(pipeline_.view.Detach());
  EXPECT_EQ(pipeline_.device.Detach()->Release(), 3u) << "the swap chain, back buffer and view";
  EXPECT_EQ(pipeline_.swapChain.Detach()->Release(), 0u);
  EXPECT_EQ(pipeline_.backBuffer.Detach()->Release(), 0u);

  Ref<ID3D10Device> device;
  view->GetDevice(device.Put());
  ASSERT_TRUE(device);
  EXPECT_EQ(CountOf(device.get()), 2u) << "the view and this reference";
  const FLOAT colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  device->ClearRenderTargetView(view.get(), colour);
  Ref<ID3D10Resource> resource;
  view->GetResource(resource.Put());
  Ref<ID3D10Texture2D> texture;
  ASSERT_EQ(resource->QueryInterface(IID_ID3D10Texture2D, texture.PutVoid()), S_OK);
  resource.Reset();
  const std::vector<std::uint32_t> texels = ReadTexels(device.get(), texture.get());
  std::string first;
  EXPECT_EQ(CountUnlike(texels, Texel(0x00, 0xff, 0x00, 0xff), 64, &first), 0u) << first;

  texture.Reset();
  EXPECT_EQ(device.Detach()->Release(), 1u) << "the view's";
  // The last reference anywhere: the view, then its device and texture, go with it.
  EXPECT_EQ(view.Detach()->Release(), 0u);
}

struct InterfaceCase {
  const char* name;
  const IID* iid;
};

const InterfaceCase kInterfaces[] = {
    {"IUnknown", &IID_IUnknown},
    {"IDXGIObject", &IID_IDXGIObject},
    {"IDXGIDeviceSubObject", &IID_IDXGIDeviceSubObject},
    {"IDXGISwapChain", &IID_IDXGISwapChain},
    {"ID3D10Device", &IID_ID3D10Device},
    {"ID3D10DeviceChild", &IID_ID3D10DeviceChild},
    {"ID3D10Resource", &IID_ID3D10Resource},
    {"ID3D10Texture2D", &IID_ID3D10Texture2D},
    {"ID3D10View", &IID_ID3D10View},
    {"ID3D10RenderTargetView", &IID_ID3D10RenderTargetView},
};

struct AnswerCase {
  const char* object;
  const char* answers;      // the interfaces of kInterfaces it answers, by name, space-separated
  const char* wineAnswers;  // the same under Wine, when they differ
  const char* differs;
};

// Each object answers the interfaces it derives from, and IUnknown. Wine's device is a DXGI
// device and its textures are DXGI surfaces too; winport declares neither interface.
const AnswerCase kAnswers[] = {
    {"device", "IUnknown ID3D10Device", "IUnknown IDXGIObject ID3D10Device",
     "Wine's device is also an IDXGIDevice"},
    {"swap chain", "IUnknown IDXGIObject IDXGIDeviceSubObject IDXGISwapChain", nullptr, nullptr},
    {"back buffer", "IUnknown ID3D10DeviceChild ID3D10Resource ID3D10Texture2D",
     "IUnknown IDXGIObject IDXGIDeviceSubObject ID3D10DeviceChild ID3D10Resource ID3D10Texture2D",
     "Wine's textures are also IDXGISurfaces"},
    {"view", "IUnknown ID3D10DeviceChild ID3D10View ID3D10RenderTargetView", nullptr, nullptr},
};

bool Lists(const char* names, const char* name) {
  const std::string padded = std::string(" ") + names + " ";
  return padded.find(std::string(" ") + name + " ") != std::string::npos;
}

TEST_P(ObjectsTest, QueryInterfaceAnswersTheInterfaceChain) {
  IUnknown* const objects[] = {pipeline_.device.get(), pipeline_.swapChain.get(),
                               pipeline_.backBuffer.get(), pipeline_.view.get()};
  for (std::size_t o = 0; o < std::size(kAnswers); ++o) {
    const AnswerCase& row = kAnswers[o];
    const char* answers = kUnderWine && row.wineAnswers != nullptr ? row.wineAnswers : row.answers;
    for (const InterfaceCase& query : kInterfaces) {
      SCOPED_TRACE(testing::Message() << row.object << " asked for " << query.name);
      void* out = reinterpret_cast<void*>(0x1234);
      const HRESULT result = objects[o]->QueryInterface(*query.iid, &out);
      if (Lists(answers, query.name)) {
        ASSERT_EQ(result, S_OK) << HexResult(result);
        ASSERT_NE(out, nullptr);
        // The answer is a new reference to the same object.
        Ref<IUnknown> answer(static_cast<IUnknown*>(out));
        Ref<IUnknown> identity;
        ASSERT_EQ(answer->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
        Ref<IUnknown> objectIdentity;
        ASSERT_EQ(objects[o]->QueryInterface(IID_IUnknown, objectIdentity.PutVoid()), S_OK);
        EXPECT_EQ(identity.get(), objectIdentity.get());
      } else {
        EXPECT_EQ(result, E_NOINTERFACE) << HexResult(result);
        EXPECT_EQ(out, nullptr);
      }
    }
  }
}

// Buffer 0 is the back buffer, as any of its interfaces; other interfaces and other buffers are
// refused.
TEST_P(ObjectsTest, GetBufferGivesBufferZeroOnly) {
  struct BufferCase {
    UINT buffer;
    const IID* iid;
    HRESULT expected;
  };
  const BufferCase cases[] = {
      {0, &IID_ID3D10Texture2D, S_OK},
      {0, &IID_ID3D10Resource, S_OK},
      {0, &IID_ID3D10DeviceChild, S_OK},
      {0, &IID_IUnknown, S_OK},
      {0, &IID_ID3D10Device, E_NOINTERFACE},
      {0, &IID_ID3D10RenderTargetView, E_NOINTERFACE},
      {0, &IID_IDXGISwapChain, E_NOINTERFACE},
      {1, &IID_ID3D10Texture2D, DXGI_ERROR_INVALID_CALL},
      {2, &IID_ID3D10Texture2D, DXGI_ERROR_INVALID_CALL},
  };
  for (const BufferCase& row : cases) {
    SCOPED_TRACE(testing::Message()
                 << "buffer " << row.buffer << ", interface " << std::hex << row.iid->Data1);
    void* out = NULL;
    const HRESULT result = pipeline_.swapChain->GetBuffer(row.buffer, *row.iid, &out);
    EXPECT_EQ(result, row.expected) << HexResult(result);
    if (SUCCEEDED(result)) {
      ASSERT_NE(out, nullptr);
      Ref<IUnknown> buffer(static_cast<IUnknown*>(out));
      Ref<ID3D10Texture2D> texture;
      ASSERT_EQ(buffer->QueryInterface(IID_ID3D10Texture2D, texture.PutVoid()), S_OK);
      EXPECT_EQ(texture.get(), pipeline_.backBuffer.get());
    } else if (result == E_NOINTERFACE) {
      EXPECT_EQ(out, nullptr);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ObjectsTest, testing::ValuesIn(TestedDriverTypes()),
                         DriverTypeName);

}  // namespace
}  // namespace d3d10_test
