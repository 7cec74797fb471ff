// The headless backend, like GLFW's null platform: windows with places, sizes and states and no
// display behind them. There is no window manager and no user: the window system changes nothing
// by itself, so what Win32 asks is what happens, and only full screen (which a window system
// carries out) comes back as upcalls, at the next pump, as a real one's events would.
#include <array>
#include <cstdio>
#include <thread>
#include <vector>

#include "window_system/window_system.h"

namespace winport::window_system {
namespace {

// The screen windows are placed on: Xvfb's default size, so that both backends place alike.
constexpr RECT kScreen = {0, 0, 1280, 1024};

struct PlacementReport {
  HWND handle;
  RECT placement;
};

std::vector<PlacementReport>& PendingReports() {
  static std::vector<PlacementReport> reports;
  return reports;
}

// Frames in memory, two in turn as a real window system's are: the last one shown stays as it was
// shown while the next is drawn.
class MemorySurface final : public PixelSurface {
 public:
  PixelLayout Layout() const override { return PixelLayout{16, 8, 0, 24}; }
  const char* Name() const override { return "memory"; }
  bool FramesOutliveWindow() const override { return true; }

  PixelRect Acquire(unsigned width, unsigned height) override {
    Frame& frame = frames_[next_];
    if (frame.width != width || frame.height != height) {
      // Made anew, zeroed, as a new buffer of a real window system reads.
      frame.pixels.assign(static_cast<std::size_t>(width) * height, 0);
      frame.width = width;
      frame.height = height;
      frame.content = PixelContent{true, 0};
    }
    return PixelRect{frame.pixels.data(), width, width, height, &frame.content};
  }

  void Show() override { next_ = 1 - next_; }

 private:
  struct Frame {
    std::vector<std::uint32_t> pixels;
    unsigned width = 0;
    unsigned height = 0;
    PixelContent content;
  };
  std::array<Frame, 2> frames_;
  std::size_t next_ = 0;
};

class HeadlessWindow final : public SystemWindow {
 public:
  explicit HeadlessWindow(const SystemWindowRequest& request)
      : handle_(request.handle),
        placement_{request.defaultPosition ? 0 : request.x, request.defaultPosition ? 0 : request.y,
                   0, 0} {
    placement_.right = placement_.left + request.width;
    placement_.bottom = placement_.top + request.height;
  }

  ~HeadlessWindow() override {
    std::erase_if(PendingReports(),
                  [&](const PlacementReport& report) { return report.handle == handle_; });
  }

  POINT Origin() const override { return POINT{placement_.left, placement_.top}; }
  void SetTitle(const char*) override {}
  void Show() override {}
  void Hide() override {}

  void MoveTo(int x, int y) override { placement_ = RECT{x, y, x + Width(), y + Height()}; }

  void Resize(int width, int height) override {
    placement_.right = placement_.left + width;
    placement_.bottom = placement_.top + height;
  }

  // Without a window manager these change nothing that a window system reports.
  void Minimize() override {}
  void Maximize() override {}
  void Restore() override {}

  bool SetFullScreen(bool on) override {
    if (on == fullScreen_) return true;
    fullScreen_ = on;
    if (on) beforeFullScreen_ = placement_;
    placement_ = on ? kScreen : beforeFullScreen_;
    PendingReports().push_back(PlacementReport{handle_, placement_});
    return true;
  }

  std::unique_ptr<PixelSurface> CreatePixelSurface(unsigned, unsigned, std::string*) override {
    return std::make_unique<MemorySurface>();
  }

  std::unique_ptr<GlSurface> CreateGlSurface(int, int, bool, std::string* whyNot) override {
    *whyNot = "the headless window system has no OpenGL";
    return nullptr;
  }

  // No display to pace with: the CPU device's own default.
  int RefreshRate() const override { return 0; }

  // Only the program itself changes these windows, so nothing comes while it waits.
  void WaitForEvents(std::chrono::microseconds bound) override {
    if (PendingReports().empty()) std::this_thread::sleep_for(bound);
  }

 private:
  int Width() const { return placement_.right - placement_.left; }
  int Height() const { return placement_.bottom - placement_.top; }

  HWND handle_;
  RECT placement_;
  bool fullScreen_ = false;
  RECT beforeFullScreen_ = {};
};

class HeadlessSystem final : public WindowSystem {
 public:
  bool Start() override { return true; }

  std::unique_ptr<SystemWindow> CreateWindow(const SystemWindowRequest& request) override {
    return std::make_unique<HeadlessWindow>(request);
  }

  bool UsableBounds(RECT* bounds) override {
    *bounds = kScreen;
    return true;
  }

  bool VirtualScreenBounds(RECT* bounds) override {
    *bounds = kScreen;
    return true;
  }

  void PumpEvents() override {
    // The upcalls may ask for more full-screen changes: those wait for the next pump.
    std::vector<PlacementReport> reports;
    reports.swap(PendingReports());
    for (const PlacementReport& report : reports) {
      const RECT& to = report.placement;
      win32::WindowSystemResized(report.handle, to.right - to.left, to.bottom - to.top);
      win32::WindowSystemMoved(report.handle, to.left, to.top);
    }
  }

  POINT CursorPosition() const override { return POINT{0, 0}; }

  bool ShowMessageBox(SystemWindow*, const char*, const char*) override { return false; }
};

}  // namespace

WindowSystem& HeadlessWindowSystem() {
  static HeadlessSystem system;
  return system;
}

}  // namespace winport::window_system
