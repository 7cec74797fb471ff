// The seam between Win32's rules and the window system under them, in the manner of SDL's
// SDL_VideoDevice and GLFW's _GLFWplatform: the Win32 side asks a window system for what only a
// window system can do (downcalls: WindowSystem and SystemWindow, which each backend implements and
// which carry the backend's own state), and the window system reports what happened to its windows
// (upcalls: the WindowSystem... functions below, which the Win32 side implements and which send
// the messages). A backend never sends a message itself, and the Win32 side never names SDL.
//
// The Direct3D side meets windows here too, and nowhere else, as DXVK's swap chain meets them
// through WsiDriver: a window hands out what a device presents into (a pixel surface for the CPU
// device, an OpenGL surface for the OpenGL device), and every native resource behind those stays
// with the backend.
//
// Two backends, one folder each: SDL2 (sdl/, the real one, with the protocol parts beneath it in
// x11/ and wayland/) and a headless one without a display (headless/), chosen by the setting
// WINPORT_WINDOW_SYSTEM.
//
// Threads: windows, surfaces and the upcalls belong to the one thread that runs the windows, as
// on Windows, where a window belongs to the thread that made it. Signal and X error handlers that
// touch state say so beside it.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "gl_surface.h"
#include "pixel_surface.h"

namespace winport::window_system {

// What a new window is to be. Sizes are of the client area, which is the whole window here (X11
// window managers draw the frame outside it); 0 is allowed.
struct SystemWindowRequest {
  HWND handle = nullptr;         // the Win32 window, named in the upcalls
  const char* className = "";    // the class name hint (X11 WM_CLASS), set before first showing
  bool defaultPosition = false;  // the window system picks the place; x and y are ignored
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool resizable = false;   // WS_THICKFRAME: the user may resize it
  bool borderless = false;  // a pop-up without caption: no frame from the window manager
  bool closable = true;     // false for CS_NOCLOSE: no close command where the window system
                            // lets the window say so
};

// A window of the window system, hidden until shown. Each request is sent only when it changes
// what the window system was last told or last reported, so that the window system's answer to
// our own request is not taken for a change it made.
class SystemWindow {
 public:
  virtual ~SystemWindow() = default;  // destroys the window system's window

  // Where the window system put the window's client area, in screen coordinates.
  virtual POINT Origin() const = 0;

  virtual void SetTitle(const char* title) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void Resize(int width, int height) = 0;

  // The window system's own states. Their outcome (a new size, a restore) comes back as upcalls,
  // when and if the window system makes it: without a window manager some never do.
  virtual void Minimize() = 0;
  virtual void Maximize() = 0;
  virtual void Restore() = 0;
  // Covers the screen without a frame; off gives back the placement it had before, moved onto the
  // screen as it is now. False when the window system cannot do it (the window keeps the state it
  // had). Full screen made or left otherwise (by the window manager, another client) comes back
  // as WindowSystemFullScreenChanged, and a full-screen window stays full screen across minimise
  // and restore.
  virtual bool SetFullScreen(bool on) = 0;

  // What the CPU device shows its frames through, for a back buffer of `width` x `height`; nullptr
  // with the reason in `whyNot` when the window has no way to show pixels. May outlive the window:
  // it then shows nothing.
  virtual std::unique_ptr<PixelSurface> CreatePixelSurface(unsigned width, unsigned height,
                                                           std::string* whyNot) = 0;
  // An OpenGL context on the window, current on its drawable, whose size (`width` x `height`, the
  // client area's) only the surface sets. `acceptSoftware`: a software renderer will do (otherwise
  // the window system refuses where it knows that only one can run). nullptr with the reason in
  // `whyNot`. May outlive the window: it then draws nowhere.
  virtual std::unique_ptr<GlSurface> CreateGlSurface(int width, int height, bool acceptSoftware,
                                                     std::string* whyNot) = 0;
  // The refresh rate of the display the window is on, in Hz; 0 when it reports none.
  virtual int RefreshRate() const = 0;

  // Waits until the window system has something to report (a restore, input, a close request) or
  // `bound` has passed; returns at once when it has something already. For a window nobody can
  // see, so that a loop presenting into it rests instead of spinning.
  virtual void WaitForEvents(std::chrono::microseconds bound) = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Starts the window system on first use and reports whether it runs. A failure (no display) is
  // reported once on standard error and remembered.
  virtual bool Start() = 0;

  // A new hidden window, or nullptr when the window system cannot make one (reported on standard
  // error). Only after Start() has succeeded.
  virtual std::unique_ptr<SystemWindow> CreateWindow(const SystemWindowRequest& request) = 0;

  // The part of the screen that windows may cover (without panels), for CW_USEDEFAULT; false
  // when there is no screen.
  virtual bool UsableBounds(RECT* bounds) = 0;
  // The smallest rectangle holding every display (Windows' virtual screen); false when there is
  // no screen.
  virtual bool VirtualScreenBounds(RECT* bounds) = 0;

  // Takes everything the window system has to report and turns it into upcalls: placement and
  // state changes, close requests, input. Does nothing before Start().
  virtual void PumpEvents() = 0;

  // Where the pointer was last seen, in screen coordinates (for MSG.pt), without asking the
  // display.
  virtual POINT CursorPosition() const = 0;

  // A modal message box with one OK button, owned by `owner` (may be nullptr); false when there
  // is no display to show it on.
  virtual bool ShowMessageBox(SystemWindow* owner, const char* caption, const char* text) = 0;
};

// The window system chosen for this process (WINPORT_WINDOW_SYSTEM, read once: "sdl", the default,
// or "headless").
WindowSystem& TheWindowSystem();

// The backends.
WindowSystem& SdlWindowSystem();
WindowSystem& HeadlessWindowSystem();

}  // namespace winport::window_system

// Upcalls, implemented by the Win32 side, which makes the messages of them.
namespace winport::win32 {

// Upcalls: changes the window system made (it is there already), and what it asks of a window.
void WindowSystemMoved(HWND window, int x, int y);
void WindowSystemResized(HWND window, int width, int height);
void WindowSystemMinimized(HWND window);
void WindowSystemMaximized(HWND window);
void WindowSystemRestored(HWND window);
// The window covers the screen as full screen, or no longer does, by another's doing than the
// Win32 side's own SetFullScreen (the window manager, another client).
void WindowSystemFullScreenChanged(HWND window, bool fullScreen);
void WindowSystemExposed(HWND window);
// The user asked to close the window (the close button, WM_DELETE_WINDOW).
void WindowSystemCloseRequested(HWND window);
// The window system's window is gone, destroyed from outside (another X client): the window goes
// with it.
void WindowSystemDestroyed(HWND window);
// The process was asked to end (SIGINT, SIGTERM): every window is asked to close.
void WindowSystemQuitRequested();

// The keyboard modifiers held with an input event, as the Win32 side keeps them with each input
// message for TranslateMessage.
enum KeyModifier : std::uint16_t {
  kModShift = 1u << 0,
  kModControl = 1u << 1,
  kModAlt = 1u << 2,
  kModCapsLock = 1u << 3,
};

// A key went down (again, when `repeat`) or up. `extended`: one of the PC keyboard's extended keys
// (bit 24 of lParam).
// `window` nullptr: the window system names none; the key goes to the window with the focus.
void WindowSystemKey(HWND window, WPARAM virtualKey, bool down, bool repeat, bool extended,
                     std::uint16_t modifiers);

// The mouse buttons held, as a set of these.
enum MouseButton : std::uint8_t {
  kMouseLeft = 1u << 0,
  kMouseRight = 1u << 1,
  kMouseMiddle = 1u << 2,
};

// The pointer moved to (x, y) in the client area of `window`, with `buttons` held.
void WindowSystemMouseMoved(HWND window, int x, int y, std::uint8_t buttons,
                            std::uint16_t modifiers);
// `button` (one of MouseButton) went down or up at (x, y) in the client area; `buttons` is the
// set held after it.
void WindowSystemMouseButton(HWND window, MouseButton button, bool down, int x, int y,
                             std::uint8_t buttons, std::uint16_t modifiers);
// The wheel turned by `delta` (WHEEL_DELTA a notch, positive away from the user) over `window`,
// the pointer at `screen`.
void WindowSystemMouseWheel(HWND window, int delta, POINT screen, std::uint8_t buttons,
                            std::uint16_t modifiers);

}  // namespace winport::win32
