// Looking at windows from outside, the way a user or a window manager sees them: through the X
// server alone, never through the program's memory. Shared by the end-to-end tests and by the small
// command-line tools (x11-close, x11-probe) that scripts/run uses.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// One connection to an X server. X protocol errors (a window that went away between two requests,
// say) are recorded instead of ending the process, which is Xlib's default.
class XConnection {
 public:
  // Opens `displayName` (nullptr: $DISPLAY). Check `ok()`.
  explicit XConnection(const char* displayName = nullptr);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  bool ok() const { return display_ != nullptr; }
  Display* get() const { return display_; }
  Window root() const;

 private:
  Display* display_;
};

struct WindowInfo {
  Window id = 0;
  std::string title;     // _NET_WM_NAME, else WM_NAME
  std::string resName;   // WM_CLASS, first string
  std::string resClass;  // WM_CLASS, second string
  int x = 0;             // position relative to the root window
  int y = 0;
  int width = 0;
  int height = 0;
  bool viewable = false;
  bool acceptsDeleteWindow = false;  // WM_PROTOCOLS lists WM_DELETE_WINDOW
};

// Everything above about one window, or nothing when it does not exist (any more).
std::optional<WindowInfo> Describe(Display* display, Window window);

// Every window below the root, at any depth, whose title is exactly `title`, viewable ones first.
std::vector<Window> FindByTitle(Display* display, const std::string& title);

// Polls FindByTitle until a viewable window with that title exists or the deadline passes.
std::optional<Window> WaitForViewable(Display* display, const std::string& title,
                                      std::chrono::steady_clock::time_point deadline);

// Sends what a window manager sends when the user clicks a window's close button: a
// WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. False when the window is gone.
bool SendCloseRequest(Display* display, Window window);

// Sends a key press and release (e.g. XK_Return) to the window, as `xdotool key --window` does.
bool SendKey(Display* display, Window window, unsigned long keysym);

// Presses the keys in order and releases them in reverse (e.g. XK_Alt_L, XK_F4) as a keyboard
// does, through XTest, with the input focus on the window first. False when the window is gone.
bool PressChord(Display* display, Window window, const std::vector<unsigned long>& keysyms);

// The size of the screen the window's root belongs to.
struct ScreenSize {
  int width = 0;
  int height = 0;
};
ScreenSize ScreenOf(Display* display);

// Moves and resizes a window directly (there is no window manager to ask). False when it is gone.
bool Move(Display* display, Window window, int x, int y);
bool Resize(Display* display, Window window, int width, int height);

// The window's pixels as the X server holds them, compared with one colour (0xRRGGBB). Nothing
// when they cannot be read: the window is gone, unmapped, or not wholly on the screen.
struct ColourCheck {
  int width = 0;
  int height = 0;
  long others = 0;  // pixels of another colour
  int firstX = -1;  // the first of them, in reading order
  int firstY = -1;
  std::uint32_t firstColour = 0;  // 0xRRGGBB
};
std::optional<ColourCheck> CheckColour(Display* display, Window window, std::uint32_t rgb);
// The same for the rectangle of the window at (x, y) of width x height; the first other pixel's
// position is relative to the rectangle.
std::optional<ColourCheck> CheckColour(Display* display, Window window, std::uint32_t rgb, int x,
                                       int y, int width, int height);
// A check's outcome in words, for failure messages.
std::string DescribeColours(const std::optional<ColourCheck>& seen);

// What the window shows: its pixels compared with the colour of the first (top left) one, so
// `check.others` is 0 when it shows `colour` to its edges. Nothing when they cannot be read.
struct Picture {
  std::uint32_t colour = 0;  // 0xRRGGBB of the top left pixel
  ColourCheck check;
  bool oneColour() const { return check.others == 0; }
};
std::optional<Picture> ReadPicture(Display* display, Window window);
// "0000ff, 640x480", or "640x480 of more than one colour: 0000ff at 0,0, 000000 at 12,7".
std::string DescribePicture(const Picture& picture);

// Parses a window id as printed by xdotool/xwininfo: decimal or 0x-prefixed hexadecimal.
std::optional<Window> ParseWindowId(const std::string& text);

std::string FormatWindowId(Window window);

}  // namespace e2e
