// What the Direct3D 10 tests share: references that release themselves, a test window, a device
// with its swap chain and render target, and reading the back buffer through the API.
//
// The same sources build for Windows (run under Wine, the reference here) and natively against
// winport. Where Wine differs from Windows, winport follows Windows as Wine's own conformance tests
// record it, and the Windows build expects Windows' answer too, except from the Wine versions a
// test names as known to differ there (WineDifference), each with why.
#pragma once

#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "../under_wine.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace d3d10_test {

// An answer of Wine's that is not Windows', the Wine versions known to give it (major numbers: 8
// for 8.0) and why. Only those versions are allowed it: any other Wine is held to Windows' answer,
// so that a Wine that answers otherwise shows up, to be named here once it is understood.
struct WineDifference {
  std::vector<int> versions;
  HRESULT answer;
  const char* why;
  bool crashes = false;  // instead of answering: the case cannot run there
};

// The difference among `differences` that the running Wine is known for; nothing natively, or when
// none names the running version.
const WineDifference* RunningWinesDifference(const std::vector<WineDifference>& differences);

// Whether this runs under a Wine of one of these major versions.
bool UnderWineOf(const std::vector<int>& versions);

// "Wine 10.0: why", naming the running Wine, for a message about one of its known differences.
std::string AboutRunningWine(const char* why);

// The answer expected from the platform under test: winport's natively; under Wine, the running
// Wine's known difference, or else Windows'. `note` gets why it is not Windows' (empty when it is).
HRESULT Expected(HRESULT windows, HRESULT winport, const char* winportDiffers,
                 const std::vector<WineDifference>& wine, std::string* note);

// An HRESULT as Windows' headers print it, for failure messages.
std::string HexResult(HRESULT result);

// The driver types whose devices are tested: Wine has no reference rasteriser (its creation fails,
// see the creation table), so under Wine only the hardware device is. Natively both are; the
// OpenGL device runs on a software renderer where there is no GPU (the tests allow it).
std::vector<D3D10_DRIVER_TYPE> TestedDriverTypes();
// Natively, whether winport runs on its headless window system (no display, no OpenGL).
bool OnHeadlessWindowSystem();
std::string DriverTypeName(const testing::TestParamInfo<D3D10_DRIVER_TYPE>& info);

// A COM reference, released when it goes.
template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* object) : object_(object) {}
  ~Ref() { Reset(); }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      Reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // For out parameters; whatever was held is released first.
  T** Put() {
    Reset();
    return &object_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  // Gives up the reference without releasing it.
  T* Detach() { return std::exchange(object_, nullptr); }
  void Reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }

 private:
  T* object_ = nullptr;
};

// The object's reference count as its AddRef and Release report it.
ULONG CountOf(IUnknown* object);

// The WM_SIZE messages that test windows have had, in order; tests clear it as they need.
struct SizeMessage {
  HWND window;
  WPARAM kind;
  int width;
  int height;
};
std::vector<SizeMessage>& SizeMessages();

// Handles the messages that are waiting, as a program's loop would, without waiting for more.
void PumpMessages();

// Pumps messages until `condition` holds or about five seconds have passed; the condition's last
// value.
template <typename Condition>
bool PumpUntil(Condition condition) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > 5000) return condition();
    PumpMessages();
  }
  return true;
}

// A top-level window of a class of the tests' own, destroyed with the object.
class TestWindow {
 public:
  explicit TestWindow(int width = 320, int height = 240,
                      DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      const char* title = "Direct3D 10 test");
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND get() const { return window_; }
  void Destroy();
  // The client area's size.
  struct Size {
    LONG width;
    LONG height;
  };
  Size ClientSize() const;

 private:
  HWND window_;
};

// A visible 320x240 window that tests share, made on first use and destroyed after the last test,
// for tests that neither resize, minimise nor destroy it: Wine takes about two seconds to destroy
// a visible window when there is no window manager.
HWND SharedWindow();

// The description the program itself uses, for `window`: R8G8B8A8_UNORM, one buffer, one sample,
// render target output, windowed, discard. Width and height 0 take the client area's size.
DXGI_SWAP_CHAIN_DESC ProgramDesc(HWND window, UINT width = 0, UINT height = 0);

// A device and swap chain of one driver type for a window, the back buffer and a render target
// view of it bound to the device, as the program sets them up.
struct Pipeline {
  Ref<ID3D10Device> device;
  Ref<IDXGISwapChain> swapChain;
  Ref<ID3D10Texture2D> backBuffer;
  Ref<ID3D10RenderTargetView> view;

  Pipeline() = default;
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;
  // Releases everything, the device last, and checks that its last release frees it.
  ~Pipeline();

  // Records a failure and leaves the members empty when a step fails.
  void Create(D3D10_DRIVER_TYPE driverType, const DXGI_SWAP_CHAIN_DESC& desc);
};

// Every texel of a texture of the device, through a staging texture, CopyResource and Map: Height
// rows of Width texels, four bytes each in the texture's format, packed tightly. Records a failure
// and returns nothing when a step fails.
std::vector<std::uint32_t> ReadTexels(ID3D10Device* device, ID3D10Texture2D* texture);

// Four bytes as the one 32-bit texel they make in memory (byte 0 first).
std::uint32_t Texel(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

// Counts the texels unlike `expected`; describes the first one in `first`.
std::size_t CountUnlike(const std::vector<std::uint32_t>& texels, std::uint32_t expected,
                        UINT width, std::string* first);

}  // namespace d3d10_test
