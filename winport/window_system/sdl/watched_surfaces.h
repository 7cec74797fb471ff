// The SDL window's surfaces with every call marked as a call into the window system
// (signal_watch.h), so that a signal still ends a program stuck in one of them.
#pragma once

#include <chrono>
#include <memory>

#include "signal_watch.h"
#include "window_system/gl_surface.h"
#include "window_system/pixel_surface.h"

namespace winport::window_system {

// Sole owner of the surface it forwards to, which must not be null: no method checks. The local
// WindowSystemCall begins before the forwarded call and ends only as the method returns, so the
// whole call lies within the mark. Layout, Name and FramesOutliveWindow are passed on without one.
class WatchedPixelSurface final : public PixelSurface {
 public:
  explicit WatchedPixelSurface(std::unique_ptr<PixelSurface> surface)
      : surface_(std::move(surface)) {}
  ~WatchedPixelSurface() override {
    WindowSystemCall call;
    // Reset by hand so that the wrapped surface's destructor runs within the mark: a member is
    // destroyed only after this body, when `call` is already gone.
    surface_.reset();
  }

  PixelLayout Layout() const override { return surface_->Layout(); }
  const char* Name() const override { return surface_->Name(); }
  bool FramesOutliveWindow() const override { return surface_->FramesOutliveWindow(); }
  PixelRect Acquire(unsigned width, unsigned height) override {
    WindowSystemCall call;
    return surface_->Acquire(width, height);
  }
  PixelRect Writable(const PixelRect& acquired) override {
    WindowSystemCall call;
    return surface_->Writable(acquired);
  }
  void Show() override {
    WindowSystemCall call;
    surface_->Show();
  }
  void WaitWhileUnseen(std::chrono::microseconds bound) override {
    WindowSystemCall call;
    surface_->WaitWhileUnseen(bound);
  }

 private:
  std::unique_ptr<PixelSurface> surface_;
};

// The same wrapping for OpenGL, with the same ownership and the same need of a non-null surface.
// Here GetProcAddress alone is passed on unmarked.
class WatchedGlSurface final : public GlSurface {
 public:
  explicit WatchedGlSurface(std::unique_ptr<GlSurface> surface) : surface_(std::move(surface)) {}
  ~WatchedGlSurface() override {
    WindowSystemCall call;
    // Before `call` ends, as the member's own destruction would come too late for the mark.
    surface_.reset();
  }

  void* GetProcAddress(const char* name) override { return surface_->GetProcAddress(name); }
  bool MakeCurrent() override {
    WindowSystemCall call;
    return surface_->MakeCurrent();
  }
  void Follow(int width, int height) override {
    WindowSystemCall call;
    surface_->Follow(width, height);
  }
  void Swap() override {
    WindowSystemCall call;
    surface_->Swap();
  }
  void SetSwapInterval(int interval) override {
    WindowSystemCall call;
    surface_->SetSwapInterval(interval);
  }
  const char* SoftwareReason() override {
    WindowSystemCall call;
    return surface_->SoftwareReason();
  }

 private:
  std::unique_ptr<GlSurface> surface_;
};

}  // namespace winport::window_system
