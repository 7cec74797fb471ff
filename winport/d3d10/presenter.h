// The seam between a swap chain and the device that owns its pixels. A swap chain holds exactly one
// presenter, made by the factory of its driver type; the swap chain itself does the validation, the
// window checks (gone, minimised) and the COM side, so a presenter only moves pixels.
#pragma once

#include <d3d10.h>
#include <dxgi.h>

#include <memory>

namespace winport::d3d10 {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // Sets every texel of the back buffer to the colour (red, green, blue, alpha). The device has
  // already saturated it and, for a view in an sRGB format, encoded it: the values are the texels'
  // own, each stored as UnormByte (formats.h) rounds it. No viewport or scissor applies. Must not
  // allocate or wait.
  virtual void Clear(const FLOAT rgba[4]) = 0;

  // Shows the back buffer in the window's client area, stretched to the client size when the two
  // differ. Called only while the window is alive and not minimised. With syncInterval 0 it never
  // waits for the vertical blank; it waits at most for a buffer the display still reads from, and,
  // while nobody can see the window (covered, or not repainted by the compositor), for up to a
  // refresh period.
  // Must not allocate after the first call unless the client size changed.
  virtual void Present(UINT syncInterval) = 0;

  // Copies the back buffer into `texels`: Height rows of Width texels, 4 bytes each, in the
  // buffer's format. For reading back through the API; not on the frame path.
  virtual void Read(void* texels) = 0;

  // The device and the way it reaches the screen, in a few words, for the report that
  // WINPORT_FPS=1 turns on (e.g. "reference (CPU, MIT-SHM)"). Lives as long as the presenter.
  virtual const char* Describe() const = 0;
};

// Each factory returns S_OK and the presenter, or a failure code (DXGI_ERROR_UNSUPPORTED when the
// device cannot be had here) and leaves `presenter` empty. `desc` has been validated already and
// `desc.OutputWindow` is a live window.
HRESULT CreateOpenGLPresenter(const DXGI_SWAP_CHAIN_DESC& desc,
                              std::unique_ptr<Presenter>* presenter);
HRESULT CreateCpuPresenter(const DXGI_SWAP_CHAIN_DESC& desc, std::unique_ptr<Presenter>* presenter);

// The presenter of a driver type (hardware: OpenGL; reference: CPU), by the factories above.
HRESULT CreatePresenter(D3D10_DRIVER_TYPE driverType, const DXGI_SWAP_CHAIN_DESC& desc,
                        std::unique_ptr<Presenter>* presenter);

// The back buffer of a swap chain as Windows describes it: bindable as its buffer usage asks.
D3D10_TEXTURE2D_DESC BackBufferDesc(const DXGI_SWAP_CHAIN_DESC& desc);

// Gives a buffer width or height of 0 the window's client size, as creation and ResizeBuffers
// do; an empty client area gives the smallest buffers Windows makes.
void ResolveBufferSize(DXGI_SWAP_CHAIN_DESC* desc);

}  // namespace winport::d3d10
