#include "swap_chain.h"

#include <windows.h>

#include <chrono>
#include <memory>

#include "device.h"
#include "factory.h"
#include "formats.h"
#include "output.h"
#include "presenter.h"
#include "texture2d.h"
#include "win32/dxgi_services.h"
#include "window_association.h"

namespace winport::d3d10 {

namespace {

// Present's sync interval counts vertical blanks to wait: 0 to 4.
constexpr UINT kMaxSyncInterval = 4;

// The refresh rate to rest by when the display reports none (Xvfb).
constexpr int kDefaultRefreshHz = 60;

// A minimised window shows nothing, and a loop presenting into it would spin: Present rests for
// up to one refresh period, ending early when the window system has news (a restore, a close).
void RestWhileMinimized(HWND window) {
  window_system::SystemWindow* system = win32::SystemWindowOf(window);
  if (system == nullptr) return;
  const int hz = system->RefreshRate() > 0 ? system->RefreshRate() : kDefaultRefreshHz;
  system->WaitForEvents(std::chrono::microseconds(1'000'000 / hz));
}

}  // namespace

SwapChain::SwapChain(Device* device, Factory* factory, D3D10_DRIVER_TYPE driverType,
                     Texture2D* backBuffer, const DXGI_SWAP_CHAIN_DESC& desc)
    : device_(device),
      factory_(factory),
      driverType_(driverType),
      backBuffer_(backBuffer),
      desc_(desc) {
  desc_.Windowed = TRUE;
  frameRate_.ReportDevice(backBuffer_->BackBufferPresenter()->Describe());
  WatchWindowOf(this);
}

SwapChain::~SwapChain() {
  StopWatching(this);
  // Windows gives a window back its windowed place when its full-screen swap chain goes. The
  // state is the window's, shared by its swap chains: it goes back with the last of them.
  if (IsFullScreen() && !IsWatched(desc_.OutputWindow))
    win32::SetWindowFullScreen(desc_.OutputWindow, false);
}

bool SwapChain::IsFullScreen() const {
  return win32::IsWindowFullScreen(desc_.OutputWindow);
}

Com<SwapChain, false> SwapChain::Create(Device* device, Factory* factory,
                                        D3D10_DRIVER_TYPE driverType, Texture2D* backBuffer,
                                        const DXGI_SWAP_CHAIN_DESC& desc) {
  return Com<SwapChain, false>(new SwapChain(device, factory, driverType, backBuffer, desc));
}

bool SwapChain::TakesAltEnter() const {
  const UINT flags = factory_->AssociationFlags(desc_.OutputWindow);
  return (flags & (DXGI_MWA_NO_ALT_ENTER | DXGI_MWA_NO_WINDOW_CHANGES)) == 0;
}

Output* SwapChain::WindowOutput() {
  if (!output_) output_ = Output::Create();
  return output_.Get();
}

HRESULT STDMETHODCALLTYPE SwapChain::SetPrivateData(REFGUID, UINT, const void*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE SwapChain::SetPrivateDataInterface(REFGUID, const IUnknown*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE SwapChain::GetPrivateData(REFGUID, UINT*, void*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE SwapChain::GetParent(REFIID riid, void** parent) {
  if (parent == nullptr) return E_INVALIDARG;
  return factory_->QueryInterface(riid, parent);
}

HRESULT STDMETHODCALLTYPE SwapChain::GetDevice(REFIID riid, void** device) {
  if (device == nullptr) return E_INVALIDARG;
  return device_->QueryInterface(riid, device);
}

HRESULT STDMETHODCALLTYPE SwapChain::Present(UINT syncInterval, UINT flags) {
  if (syncInterval > kMaxSyncInterval) return DXGI_ERROR_INVALID_CALL;
  // A window destroyed under its swap chain is not an error on Windows: the frame simply
  // goes nowhere. A minimised window shows nothing either, and Windows says so with a
  // success code, so that a program can stop drawing until it is restored.
  if (!IsWindow(desc_.OutputWindow)) return S_OK;
  // A test present only asks whether the window would show the frame.
  const bool test = (flags & DXGI_PRESENT_TEST) != 0;
  if (IsIconic(desc_.OutputWindow)) {
    if (!test) RestWhileMinimized(desc_.OutputWindow);
    return DXGI_STATUS_OCCLUDED;
  }
  if (test) return S_OK;

  // A presenter allocates only when the client size has changed, for frames of the new size.
  return CatchOutOfMemory([&] {
    backBuffer_->BackBufferPresenter()->Present(syncInterval);
    ++presentCount_;
    frameRate_.CountFrame();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE SwapChain::GetBuffer(UINT buffer, REFIID riid, void** surface) {
  if (surface == nullptr) return E_INVALIDARG;
  *surface = nullptr;
  if (buffer != 0) {
    // With the discard effect only buffer 0 can be reached, on Windows too. A sequential
    // swap chain's further buffers exist there, but winport keeps one buffer only.
    const bool reachable =
        desc_.SwapEffect == DXGI_SWAP_EFFECT_SEQUENTIAL && buffer < desc_.BufferCount;
    return reachable ? E_NOTIMPL : DXGI_ERROR_INVALID_CALL;
  }
  return backBuffer_->QueryInterface(riid, surface);
}

HRESULT STDMETHODCALLTYPE SwapChain::SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) {
  // An output names where to go full screen; going windowed goes nowhere.
  if (!fullscreen && target != nullptr) return DXGI_ERROR_INVALID_CALL;
  const bool wanted = fullscreen != FALSE;
  if (wanted == IsFullScreen()) return S_OK;
  // Winport's only output is the screen that holds the window, whichever output is named.
  if (!IsWindow(desc_.OutputWindow)) return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
  // The window system may allocate for the change.
  return CatchOutOfMemory([&] {
    return win32::SetWindowFullScreen(desc_.OutputWindow, wanted)
               ? S_OK
               : DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
  });
}

HRESULT STDMETHODCALLTYPE SwapChain::GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) {
  if (target != nullptr) *target = nullptr;
  // The output is made on first use.
  const bool fullScreen = IsFullScreen();
  return CatchOutOfMemory([&] {
    if (target != nullptr && fullScreen) {
      Output* output = WindowOutput();
      output->AddRef();
      *target = output;
    }
    if (fullscreen != nullptr) *fullscreen = fullScreen ? TRUE : FALSE;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE SwapChain::GetDesc(DXGI_SWAP_CHAIN_DESC* desc) {
  if (desc == nullptr) return E_INVALIDARG;
  *desc = desc_;
  desc->Windowed = IsFullScreen() ? FALSE : TRUE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE SwapChain::ResizeBuffers(UINT bufferCount, UINT width, UINT height,
                                                   DXGI_FORMAT format, UINT swapChainFlags) {
  // The old buffer goes, so nothing may still point into it: not the application, not a view
  // (which holds its texture), not a view bound to the device.
  if (backBuffer_->HeldByOthersThanOne()) return DXGI_ERROR_INVALID_CALL;
  if (bufferCount > DXGI_MAX_SWAP_CHAIN_BUFFERS) return DXGI_ERROR_INVALID_CALL;
  // A swap chain's buffers are textures, and as large as one may be.
  if (width > D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION || height > D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION)
    return E_INVALIDARG;
  if (format != DXGI_FORMAT_UNKNOWN && !IsSupportedFormat(format)) return E_INVALIDARG;
  if (!IsWindow(desc_.OutputWindow)) return DXGI_ERROR_INVALID_CALL;

  // 0 and DXGI_FORMAT_UNKNOWN keep what the swap chain has; a size of 0 takes the client area.
  DXGI_SWAP_CHAIN_DESC desc = desc_;
  if (bufferCount != 0) desc.BufferCount = bufferCount;
  if (format != DXGI_FORMAT_UNKNOWN) desc.BufferDesc.Format = format;
  desc.Flags = swapChainFlags;
  desc.BufferDesc.Width = width;
  desc.BufferDesc.Height = height;
  ResolveBufferSize(&desc);

  // The new buffer is made before the old one goes, so that a failure leaves the swap chain whole.
  return CatchOutOfMemory([&] {
    std::unique_ptr<Presenter> presenter;
    if (const HRESULT made = CreatePresenter(driverType_, desc, &presenter); FAILED(made))
      return made;
    backBuffer_ =
        Texture2D::CreateBackBuffer(device_.Get(), BackBufferDesc(desc), std::move(presenter));
    desc_ = desc;
    desc_.Windowed = TRUE;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE SwapChain::ResizeTarget(const DXGI_MODE_DESC*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE SwapChain::GetContainingOutput(IDXGIOutput** output) {
  if (output == nullptr) return E_INVALIDARG;
  *output = nullptr;
  if (!IsWindow(desc_.OutputWindow)) return DXGI_ERROR_INVALID_CALL;
  // The output is made on first use.
  return CatchOutOfMemory([&] {
    Output* found = WindowOutput();
    found->AddRef();
    *output = found;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE SwapChain::GetFrameStatistics(DXGI_FRAME_STATISTICS*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE SwapChain::GetLastPresentCount(UINT* lastPresentCount) {
  if (lastPresentCount == nullptr) return E_INVALIDARG;
  *lastPresentCount = presentCount_;
  return S_OK;
}

}  // namespace winport::d3d10
