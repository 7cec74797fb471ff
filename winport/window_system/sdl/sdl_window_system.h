// The SDL2 backend of the window system (window_system.h): its window record and the pieces its
// files share. SDL video runs on X11 or Wayland here (sdl_video.cpp).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "native_window.h"
#include "window_system/window_system.h"

struct _XDisplay;

namespace winport::window_system {

class SdlWindow final : public SystemWindow {
 public:
  // A hidden SDL window for the request, or nullptr (reported on standard error).
  static std::unique_ptr<SdlWindow> Create(const SystemWindowRequest& request);
  // The window of an SDL window id, or nullptr when it is none of ours (or destroyed since).
  static SdlWindow* FromId(Uint32 id);
  ~SdlWindow() override;

  HWND handle() const { return handle_; }
  SDL_Window* sdl() const { return window_; }

  // What SDL reported: true when it differs from what SDL was last told or last reported (then it
  // is remembered), false when it only repeats that.
  bool TakeMove(int x, int y);
  bool TakeResize(int width, int height);

  POINT Origin() const override { return POINT{x_, y_}; }
  void SetTitle(const char* title) override;
  void Show() override;
  void Hide() override;
  void MoveTo(int x, int y) override;
  void Resize(int width, int height) override;
  void Minimize() override;
  void Maximize() override;
  void Restore() override;
  bool SetFullScreen(bool on) override;
  std::unique_ptr<PixelSurface> CreatePixelSurface(unsigned width, unsigned height,
                                                   std::string* whyNot) override;
  std::unique_ptr<GlSurface> CreateGlSurface(int width, int height, bool acceptSoftware,
                                             std::string* whyNot) override;
  int RefreshRate() const override;
  void WaitForEvents(std::chrono::microseconds bound) override;

 private:
  SdlWindow(HWND handle, SDL_Window* window, bool borderless);
  // SDL cannot minimise or maximise a window it never mapped.
  void MapOnce();

  HWND handle_;
  SDL_Window* window_;
  // Read once when the window is made; Wayland's toplevel again at each show.
  NativeWindow native_;
  // Shared with the window's surfaces, which may outlive it: false once it is destroyed.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool borderless_;
  std::string className_;  // the X11 WM_CLASS and the Wayland app id
  // What SDL was last told or last reported.
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool shown_ = false;
  // Full screen without a window manager: the placement to go back to.
  bool fullScreen_ = false;
  bool fullScreenByHand_ = false;
  SDL_Rect beforeFullScreen_ = {};
};

// sdl_video.cpp: SDL's video subsystem, started the first time a window needs it.
bool EnsureSdlVideo();
bool SdlVideoRunning();
// The connection that found the X server answering, kept open for the life of the process;
// nullptr on Wayland.
_XDisplay* SdlVideoX11Witness();

// sdl_events.cpp: every event SDL has, turned into upcalls. Does nothing before SDL video runs.
void PumpSdlEvents();
// SDL's X11 connection, whose socket tells when SDL has something to read (sdl_events.cpp).
void WatchSdlX11Events(_XDisplay* display);
POINT SdlCursorPosition();
// Asks PumpSdlEvents to read the window's placement back from SDL and report what changed: SDL
// itself reports no move that it was asked for.
void QueuePlacementReport(const SdlWindow& window);

// sdl_keys.cpp: SDL key codes as Windows' virtual keys (0: none here), and which are extended.
WPARAM VirtualKeyFor(SDL_Keycode key);
bool IsExtendedKey(SDL_Keycode key);
std::uint16_t KeyModifiersOf(Uint16 sdlModifiers);

}  // namespace winport::window_system
