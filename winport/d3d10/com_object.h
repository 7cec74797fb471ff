// The one base class of winport's COM objects: reference counts and QueryInterface.
//
// Windows shows a reference count that only the application's own references move. Its
// runtime keeps further references of its own that the count never shows: a bound render target
// view is kept alive by the device's state, a texture by its views and by its swap chain, yet
// binding a view or making a view of a texture leaves their counts unchanged (Wine's conformance
// tests check exactly these counts). So each object here has two counts:
//   - the COM count, moved by AddRef and Release;
//   - holds, taken by winport's own objects with Hold and Unhold, through Com<T, false> (com.h).
// An object is freed when both reach zero. A count may go from zero back to one (the device hands
// out a bound view that the application had released); OnFirstReference and OnLastReference let
// an object take and drop what it keeps only while the application holds it, such as a device
// child's reference on its device.
//
// Threads: one. A device here is what Direct3D makes with D3D10_CREATE_DEVICE_SINGLETHREADED, and
// its objects, like the windows they present into, belong to the thread that made them; so the
// counts are plain counters.
#pragma once

#include <d3d10.h>
#include <dxgi.h>

#include <type_traits>

namespace winport::d3d10 {

// The interface identifier of each interface type that winport implements.
template <typename Interface>
struct InterfaceId;
template <>
struct InterfaceId<IDXGIObject> {
  static constexpr const IID& value = IID_IDXGIObject;
};
template <>
struct InterfaceId<IDXGIDeviceSubObject> {
  static constexpr const IID& value = IID_IDXGIDeviceSubObject;
};
template <>
struct InterfaceId<IDXGISwapChain> {
  static constexpr const IID& value = IID_IDXGISwapChain;
};
template <>
struct InterfaceId<IDXGIFactory> {
  static constexpr const IID& value = IID_IDXGIFactory;
};
template <>
struct InterfaceId<IDXGIOutput> {
  static constexpr const IID& value = IID_IDXGIOutput;
};
template <>
struct InterfaceId<ID3D10Device> {
  static constexpr const IID& value = IID_ID3D10Device;
};
template <>
struct InterfaceId<ID3D10DeviceChild> {
  static constexpr const IID& value = IID_ID3D10DeviceChild;
};
template <>
struct InterfaceId<ID3D10Resource> {
  static constexpr const IID& value = IID_ID3D10Resource;
};
template <>
struct InterfaceId<ID3D10Texture2D> {
  static constexpr const IID& value = IID_ID3D10Texture2D;
};
template <>
struct InterfaceId<ID3D10View> {
  static constexpr const IID& value = IID_ID3D10View;
};
template <>
struct InterfaceId<ID3D10RenderTargetView> {
  static constexpr const IID& value = IID_ID3D10RenderTargetView;
};

// `Interface` is the object's most derived interface; `Chain` lists the interfaces it derives from
// (IUnknown is always answered). Every interface of the chain is the same pointer, since each one
// derives from the next.
template <typename Interface, typename... Chain>
class ComObject : public Interface {
  static_assert((std::is_base_of_v<Chain, Interface> && ...),
                "each interface of the chain is a base of the object's interface");

 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == InterfaceId<Interface>::value ||
        ((riid == InterfaceId<Chain>::value) || ...)) {
      AddRef();
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  ULONG STDMETHODCALLTYPE AddRef() override {
    const ULONG count = ++references_;
    if (count == 1) OnFirstReference();
    return count;
  }

  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = --references_;
    if (count == 0) {
      // OnLastReference may free objects that hold this one (a device releasing its bound views),
      // which would otherwise free this one while it is still in this call.
      Hold();
      OnLastReference();
      Unhold();
    }
    return count;
  }

  // A reference that winport keeps for itself; the COM count does not show it.
  void Hold() { ++holds_; }
  void Unhold() {
    if (--holds_ == 0 && references_ == 0) delete this;
  }

  // Whether anything but one holder of its own keeps the object: the application, or another
  // object of winport.
  bool HeldByOthersThanOne() const { return references_ > 0 || holds_ > 1; }

 protected:
  // Objects start with no references: their maker hands out the first with AddRef.
  ComObject() = default;
  virtual ~ComObject() = default;

  virtual void OnFirstReference() {}
  virtual void OnLastReference() {}

 private:
  ULONG references_ = 0;
  ULONG holds_ = 0;
};

}  // namespace winport::d3d10
