#include "device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "formats.h"
#include "render_target_view.h"
#include "texture2d.h"

namespace winport::d3d10 {

namespace {

UINT FullMipChainLength(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

// Validates a staging texture's description, with Windows' codes for what is invalid and
// E_NOTIMPL for what is valid but not offered by winport.
HRESULT CheckTextureDesc(const D3D10_TEXTURE2D_DESC& desc) {
  if (desc.Width == 0 || desc.Height == 0 || desc.Width > D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
      desc.Height > D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION || desc.ArraySize == 0 ||
      desc.Format == DXGI_FORMAT_UNKNOWN) {
    return E_INVALIDARG;
  }
  if (desc.Usage != D3D10_USAGE_STAGING) return E_NOTIMPL;  // only staging textures are offered
  // Staging textures are the CPU's: never bound to the pipeline, always CPU-accessible, never
  // multisampled.
  const UINT cpuAccess = D3D10_CPU_ACCESS_READ | D3D10_CPU_ACCESS_WRITE;
  if (desc.BindFlags != 0 || desc.CPUAccessFlags == 0 || (desc.CPUAccessFlags & ~cpuAccess) != 0 ||
      desc.SampleDesc.Count != 1 || desc.SampleDesc.Quality != 0) {
    return E_INVALIDARG;
  }
  const UINT mipLevels =
      desc.MipLevels == 0 ? FullMipChainLength(desc.Width, desc.Height) : desc.MipLevels;
  if (mipLevels != 1 || desc.ArraySize != 1 || desc.MiscFlags != 0 ||
      !IsSupportedFormat(desc.Format)) {
    return E_NOTIMPL;
  }
  return S_OK;
}

// Completes and validates a render target view's description for `texture`, as Windows
// does: a missing description, or DXGI_FORMAT_UNKNOWN in it, takes the texture's format.
HRESULT ResolveViewDesc(const Texture2D& texture, const D3D10_RENDER_TARGET_VIEW_DESC* given,
                        D3D10_RENDER_TARGET_VIEW_DESC* resolved) {
  const D3D10_TEXTURE2D_DESC& textureDesc = texture.Desc();
  if ((textureDesc.BindFlags & D3D10_BIND_RENDER_TARGET) == 0) return E_INVALIDARG;

  if (given == nullptr) {
    *resolved = {};
    resolved->Format = textureDesc.Format;
    resolved->ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2D;
    resolved->Texture2D.MipSlice = 0;
    return S_OK;
  }

  *resolved = *given;
  if (resolved->Format == DXGI_FORMAT_UNKNOWN) resolved->Format = textureDesc.Format;
  if (!IsSupportedFormat(resolved->Format) ||
      FormatFamily(resolved->Format) != FormatFamily(textureDesc.Format)) {
    return E_INVALIDARG;
  }
  // Textures here have one mip level and one array slice, and are not multisampled.
  switch (resolved->ViewDimension) {
    case D3D10_RTV_DIMENSION_TEXTURE2D:
      return resolved->Texture2D.MipSlice == 0 ? S_OK : E_INVALIDARG;
    case D3D10_RTV_DIMENSION_TEXTURE2DARRAY: {
      const D3D10_TEX2D_ARRAY_RTV& array = resolved->Texture2DArray;
      const bool inRange =
          array.MipSlice == 0 && array.FirstArraySlice == 0 && array.ArraySize == 1;
      return inRange ? S_OK : E_INVALIDARG;
    }
    default:
      return E_INVALIDARG;
  }
}

void ReportNotImplemented(const char* what) {
  // A void method cannot return E_NOTIMPL; say so once instead of doing nothing in silence.
  static bool reported = false;
  if (!reported) {
    std::fprintf(stderr, "d3d10 winport: %s is not implemented\n", what);
    reported = true;
  }
}

}  // namespace

Com<Device, false> Device::Create() {
  return Com<Device, false>(new Device());
}

Device::~Device() = default;

void STDMETHODCALLTYPE Device::OMSetRenderTargets(UINT viewCount,
                                                  ID3D10RenderTargetView* const* views,
                                                  ID3D10DepthStencilView*) {
  // No depth-stencil views can be made here, so none can be bound; the argument is ignored.
  if (viewCount > renderTargets_.size()) return;  // Windows ignores the whole call
  for (UINT slot = 0; slot < renderTargets_.size(); ++slot) {
    RenderTargetView* view = nullptr;
    if (slot < viewCount && views != nullptr && views[slot] != nullptr)
      view = RenderTargetView::FromInterface(views[slot]);
    renderTargets_[slot].Reset(view);
  }
}

void STDMETHODCALLTYPE Device::RSSetViewports(UINT viewportCount, const D3D10_VIEWPORT* viewports) {
  if (viewportCount > viewports_.size() || (viewportCount > 0 && viewports == nullptr)) return;
  std::copy(viewports, viewports + viewportCount, viewports_.begin());
  viewportCount_ = viewportCount;
}

void STDMETHODCALLTYPE Device::CopyResource(ID3D10Resource* destination, ID3D10Resource* source) {
  if (destination == nullptr || source == nullptr || destination == source) return;
  Texture2D* to = Texture2D::FromResource(destination);
  Texture2D* from = Texture2D::FromResource(source);
  const D3D10_TEXTURE2D_DESC& toDesc = to->Desc();
  const D3D10_TEXTURE2D_DESC& fromDesc = from->Desc();
  // Windows requires resources of one size and format family, and ignores other copies.
  if (toDesc.Width != fromDesc.Width || toDesc.Height != fromDesc.Height ||
      FormatFamily(toDesc.Format) != FormatFamily(fromDesc.Format)) {
    return;
  }
  if (to->BackBufferPresenter() != nullptr) {
    ReportNotImplemented("ID3D10Device::CopyResource into a swap chain's buffer");
    return;
  }
  if (Presenter* presenter = from->BackBufferPresenter()) {
    // Reading a frame back may allocate (the OpenGL device's read-back buffer).
    IgnoreOutOfMemory([&] { presenter->Read(to->Texels()); });
  } else {
    std::memcpy(to->Texels(), from->Texels(),
                static_cast<std::size_t>(to->RowPitch()) * toDesc.Height);
  }
}

void STDMETHODCALLTYPE Device::ClearRenderTargetView(ID3D10RenderTargetView* view,
                                                     const FLOAT colorRGBA[4]) {
  if (view == nullptr || colorRGBA == nullptr) return;
  RenderTargetView* target = RenderTargetView::FromInterface(view);
  // Views can only be made of back buffers (staging textures are never render targets), so the
  // texels are always the presenter's. Neither viewports nor scissors limit a clear.
  float stored[4];
  StoredClearColour(target->Desc().Format, colorRGBA, stored);
  IgnoreOutOfMemory([&] { target->Texture()->BackBufferPresenter()->Clear(stored); });
}

void STDMETHODCALLTYPE Device::OMGetRenderTargets(UINT viewCount, ID3D10RenderTargetView** views,
                                                  ID3D10DepthStencilView** depthStencilView) {
  if (views != nullptr) {
    for (UINT slot = 0; slot < viewCount; ++slot) {
      views[slot] = slot < renderTargets_.size() ? renderTargets_[slot].Ref() : nullptr;
    }
  }
  if (depthStencilView != nullptr) *depthStencilView = nullptr;
}

void STDMETHODCALLTYPE Device::RSGetViewports(UINT* viewportCount, D3D10_VIEWPORT* viewports) {
  if (viewportCount == nullptr) return;
  if (viewports == nullptr) {
    *viewportCount = viewportCount_;
    return;
  }
  // As Wine's conformance tests show: the slots past the bound viewports are zeroed and the count
  // comes back as the number of viewports written.
  const UINT written = std::min(*viewportCount, viewportCount_);
  std::copy(viewports_.begin(), viewports_.begin() + written, viewports);
  std::fill(viewports + written, viewports + *viewportCount, D3D10_VIEWPORT{});
  *viewportCount = written;
}

HRESULT STDMETHODCALLTYPE Device::GetDeviceRemovedReason() {
  // Neither device can be removed: the CPU device never goes away, and a lost OpenGL context
  // shows in its presenter.
  return S_OK;
}

void STDMETHODCALLTYPE Device::Flush() {
  // Every command has finished by the time its call returns; nothing is queued to submit.
}

HRESULT STDMETHODCALLTYPE Device::CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc,
                                                  const D3D10_SUBRESOURCE_DATA* initialData,
                                                  ID3D10Texture2D** texture) {
  if (texture != nullptr) *texture = nullptr;
  if (desc == nullptr) return E_INVALIDARG;
  if (const HRESULT check = CheckTextureDesc(*desc); FAILED(check)) return check;
  if (initialData != nullptr && initialData->pSysMem == nullptr) return E_INVALIDARG;
  // Without an out pointer the call only validates, and says so with S_FALSE.
  if (texture == nullptr) return S_FALSE;

  return CatchOutOfMemory([&] {
    *texture = Texture2D::CreateStaging(this, *desc, initialData).Ref();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Device::CreateRenderTargetView(ID3D10Resource* resource,
                                                         const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                                         ID3D10RenderTargetView** view) {
  if (view != nullptr) *view = nullptr;
  if (resource == nullptr) return E_INVALIDARG;
  Texture2D* texture = Texture2D::FromResource(resource);
  D3D10_RENDER_TARGET_VIEW_DESC resolved;
  if (const HRESULT check = ResolveViewDesc(*texture, desc, &resolved); FAILED(check)) return check;
  if (view == nullptr) return S_FALSE;

  return CatchOutOfMemory([&] {
    *view = RenderTargetView::Create(this, texture, resolved).Ref();
    return S_OK;
  });
}

}  // namespace winport::d3d10
