// The SDL2 backend of the window system (window_system.h): its window record and the pieces its
// files share. SDL video runs on X11 or Wayland here (sdl_video.cpp).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "native_window.h"
#include "window_system/window_system.h"

struct _XDisplay;

struct xcb_connection_t;

namespace winport::window_system {

class SdlWindow final : public SystemWindow {
 public:
  // A hidden SDL window for the request, or nullptr (reported on standard error).
  static std::unique_ptr<SdlWindow> Create(const SystemWindowRequest& request);
  // The window of an SDL window id, or nullptr when it is none of ours (or destroyed since).
  static SdlWindow* FromId(Uint32 id);
  // The window whose X11 window is `x11Window`, or nullptr.
  static SdlWindow* FromX11Window(unsigned long x11Window);
  ~SdlWindow() override;

  HWND handle() const { return handle_; }
  SDL_Window* sdl() const { return window_; }

  // What SDL reported: true when it differs from what SDL was last told or last reported (then it
  // is remembered), false when it only repeats that.
  bool TakeMove(int x, int y);
  bool TakeResize(int width, int height);
  // Its native window was destroyed by another client.
  void MarkGone() { gone_ = true; }
  // The window system's state changed (X11: _NET_WM_STATE): reports full screen made or left by
  // another's doing.
  void TakeStateChange();
  unsigned long x11Window() const { return native_.x11Window; }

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
  SdlWindow(HWND handle, SDL_Window* window, bool borderless, bool closable);
  // SDL cannot minimise or maximise a window it never mapped.
  void MapOnce();
  // Before SDL hides the window: see ReleaseWaitForUnmap.
  void KeepHideFromWaiting();
  // Full screen where nobody else makes it: without a window manager, or (`managed`) where the
  // window manager does not hold the window as full screen.
  void SetFullScreenByHand(bool on, bool managed);
  // Until the Wayland compositor has given the window its full-screen size, or taken it back.
  void WaitForWaylandConfigure(bool on);
  // SDL's borders, and the hints that go with them.
  void SetBordered(bool bordered);
  // Where a window coming back from full screen goes: its earlier place, moved onto the screen as
  // it is now.
  SDL_Rect WindowedPlacement() const;

  HWND handle_;
  SDL_Window* window_;
  // Read once when the window is made; Wayland's toplevel again at each show.
  NativeWindow native_;
  // Shared with the window's surfaces, which may outlive it: false once it is destroyed.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool borderless_;
  bool closable_;
  std::string className_;  // the X11 WM_CLASS and the Wayland app id
  // What SDL was last told or last reported.
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool shown_ = false;
  bool gone_ = false;
  // Full screen as the window system last showed it, whoever made it, and the placement to go back
  // to (empty when it was made full screen before it had one).
  bool fullScreen_ = false;
  SDL_Rect beforeFullScreen_ = {};
};

// sdl_video.cpp: SDL's video subsystem, started the first time a window needs it.
bool EnsureSdlVideo();
bool SdlVideoRunning();
// It was tried and did not start.
bool SdlVideoFailed();
// The connection that found the X server answering, kept open for the life of the process, and
// the screen $DISPLAY names; nullptr on Wayland.
xcb_connection_t* SdlVideoX11Witness(int* screen);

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
