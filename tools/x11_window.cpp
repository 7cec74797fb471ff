/*
 * Finds, inspects, drives and samples windows using X requests alone. Checked brackets requests
 * with round trips and compares the shared errorCount, which moves only once an XConnection has
 * installed RecordError, so construct one before calling the helpers. Describe supplies title,
 * geometry and map state to the title search, to the wait built on it, and to the whole-window
 * pixel reads. Both colour checks and ReadPicture end in Compare, which turns server pixels into
 * 0xRRGGBB before comparing them.
 */
#include "x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e {
namespace {

// Xlib's default error handler ends the process. A window may vanish between any two requests (the
// program under test is closing), so errors are counted and each helper checks after an XSync.
int errorCount = 0;

// Xlib calls this while reading from the connection, so it must make no X requests of its own. The
// return value is ignored.
int RecordError(Display*, XErrorEvent*) {
  ++errorCount;
  return 0;
}

// Runs the requests made by `body`, waits for the server to answer them all, and reports whether
// none of them failed.
template <typename Body>
bool Checked(Display* display, Body body) {
  // Errors arrive asynchronously. This first sync brings in those of earlier requests before the
  // count is read, so that they are not blamed on `body`.
  XSync(display, False);
  const int before = errorCount;
  body();
  // Requests without a reply, such as XMoveWindow, may still sit in the output buffer; this round
  // trip sends them and brings back their errors.
  XSync(display, False);
  return errorCount == before;
}

std::string TextProperty(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The length is in 32-bit units, so at most 4096 bytes are read and longer text is cut there. A
  // property of another type than `type` comes back as Success with no items, which leaves the
  // text empty like a missing property.
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format,
                         &count, &remaining, &data) == Success &&
      data != nullptr) {
    if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return text;
}

// Walks the tree depth first. The root's children are examined at depth 0 and recursion ends at
// depth 3, so windows up to four levels below the starting one are seen.
void Collect(Display* display, Window window, const std::string& title, int depth,
             std::vector<Window>* viewable, std::vector<Window>* hidden) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // A window that vanished since its parent was listed fails here, and its subtree is skipped.
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    if (auto info = Describe(display, children[i]); info && info->title == title) {
      (info->viewable ? viewable : hidden)->push_back(children[i]);
    }
    // Window managers put each client window inside a frame of their own; a few levels suffice.
    if (depth < 3) Collect(display, children[i], title, depth + 1, viewable, hidden);
  }
  if (children != nullptr) XFree(children);
}

// Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8. The test for zero keeps an
// empty mask from looping forever.
int MaskShift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Scales a channel of any width to 0..255, rounding to nearest. With a 5-bit mask max is 31, so a
// value of 16 becomes (4080 + 15) / 31 = 132; an 8-bit channel comes out unchanged.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // An empty mask would make max zero and the division below fail.
  if (mask == 0) return 0;
  const unsigned long value = (pixel & mask) >> MaskShift(mask);
  const unsigned long max = mask >> MaskShift(mask);
  return static_cast<std::uint32_t>((value * 255 + max / 2) / max);
}

}  // namespace

XConnection::XConnection(const char* displayName) : display_(XOpenDisplay(displayName)) {
  // The handler is process-wide, not per display, and it stays installed after this connection
  // closes.
  XSetErrorHandler(RecordError);
}

XConnection::~XConnection() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

// Requires ok(): the macro reads through the display pointer.
Window XConnection::root() const {
  return DefaultRootWindow(display_);
}

std::optional<WindowInfo> Describe(Display* display, Window window) {
  WindowInfo info;
  info.id = window;
  XWindowAttributes attributes;
  bool exists = false;
  if (!Checked(display,
               [&] { exists = XGetWindowAttributes(display, window, &attributes) != 0; }) ||
      !exists) {
    return std::nullopt;
  }
  info.width = attributes.width;
  info.height = attributes.height;
  info.viewable = attributes.map_state == IsViewable;
  Window child = 0;
  // The attributes' own x and y are relative to the parent, which may be a window manager's frame;
  // translating the window's origin gives the position on the root.
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &info.x, &info.y, &child);

  info.title = TextProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                            XInternAtom(display, "UTF8_STRING", False));
  if (info.title.empty()) info.title = TextProperty(display, window, XA_WM_NAME, XA_STRING);

  XClassHint hint{};
  // Xlib allocates the two strings separately, so each is copied and then freed on its own.
  if (XGetClassHint(display, window, &hint)) {
    if (hint.res_name != nullptr) info.resName = hint.res_name;
    if (hint.res_class != nullptr) info.resClass = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }

  Atom* protocols = nullptr;
  int count = 0;
  if (XGetWMProtocols(display, window, &protocols, &count)) {
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    for (int i = 0; i < count; ++i) info.acceptsDeleteWindow |= protocols[i] == deleteWindow;
    XFree(protocols);
  }
  // The window may have gone while we asked; then the answers above are not worth anything.
  if (!Checked(display, [] {})) return std::nullopt;
  return info;
}

std::vector<Window> FindByTitle(Display* display, const std::string& title) {
  std::vector<Window> viewable;
  std::vector<Window> hidden;
  Collect(display, DefaultRootWindow(display), title, 0, &viewable, &hidden);
  // Viewable windows go first, so the front element is viewable whenever the search saw a viewable
  // match. WaitForViewable relies on this.
  viewable.insert(viewable.end(), hidden.begin(), hidden.end());
  return viewable;
}

// Searches before looking at the clock, so a deadline already past still gets one full search. The
// front match is described again because its state may have changed since the search.
std::optional<Window> WaitForViewable(Display* display, const std::string& title,
                                      std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto found = FindByTitle(display, title);
    if (!found.empty()) {
      if (auto info = Describe(display, found.front()); info && info->viewable) return info->id;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// With an empty event mask the server delivers the event to the client that created the window.
// True means that the server accepted the request, not that the program has closed or even read
// it.
bool SendCloseRequest(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  return Checked(display, [&] { XSendEvent(display, window, False, NoEventMask, &event); });
}

// Sends the events straight to the window, so the focus does not matter, but they carry the
// send_event flag and a program may ignore them. The modifier state stays 0, so a keysym that
// needs Shift arrives as its plain key.
bool SendKey(Display* display, Window window, unsigned long keysym) {
  XKeyEvent key{};
  key.display = display;
  key.window = window;
  key.root = DefaultRootWindow(display);
  key.subwindow = None;
  key.time = CurrentTime;
  key.same_screen = True;
  key.keycode = XKeysymToKeycode(display, keysym);
  return Checked(display, [&] {
    key.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
  });
}

// XTest events go to whichever window has the focus, hence the focus request first. That request
// fails with BadMatch on a window that is not viewable, so the result is false then too.
bool PressChord(Display* display, Window window, const std::vector<unsigned long>& keysyms) {
  return Checked(display, [&] {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    for (const unsigned long keysym : keysyms)
      XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), True, CurrentTime);
    // Releasing in reverse keeps a modifier down until the keys pressed after it are up.
    for (auto key = keysyms.rbegin(); key != keysyms.rend(); ++key)
      XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
  });
}

ScreenSize ScreenOf(Display* display) {
  return {DisplayWidth(display, DefaultScreen(display)),
          DisplayHeight(display, DefaultScreen(display))};
}

// The position is relative to the window's parent, whereas Describe reports one relative to the
// root.
bool Move(Display* display, Window window, int x, int y) {
  return Checked(display, [&] { XMoveWindow(display, window, x, y); });
}

// A width or height of zero is a BadValue error, reported as false.
bool Resize(Display* display, Window window, int width, int height) {
  return Checked(display, [&] {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  });
}

std::optional<ColourCheck> CheckColour(Display* display, Window window, std::uint32_t rgb) {
  const auto info = Describe(display, window);
  if (!info || !info->viewable) return std::nullopt;
  return CheckColour(display, window, rgb, 0, 0, info->width, info->height);
}

// Meant for a check that failed: with no differing pixel it would print the defaults, position
// (-1, -1) and colour 000000.
std::string DescribeColours(const std::optional<ColourCheck>& seen) {
  if (!seen) return "the window's pixels could not be read";
  char text[160];
  std::snprintf(text, sizeof text,
                "%dx%d, %ld pixels of another colour, the first at (%d, %d): %06x", seen->width,
                seen->height, seen->others, seen->firstX, seen->firstY,
                static_cast<unsigned>(seen->firstColour));
  return text;
}

namespace {

// Compares every pixel of the rectangle with `rgb`, or with the first pixel's colour when there
// is none; `compared` gets the colour compared with.
std::optional<ColourCheck> Compare(Display* display, Window window,
                                   std::optional<std::uint32_t> rgb, int x, int y, int width,
                                   int height, std::uint32_t* compared) {
  // Must come before the casts to unsigned, which would turn a negative size into a huge one.
  if (width <= 0 || height <= 0) return std::nullopt;
  XImage* image = nullptr;
  if (!Checked(display,
               [&] {
                 // The server answers BadMatch unless the rectangle lies inside the window and on
                 // the screen, so a window that shrank after it was measured ends as no result
                 // rather than a partial one.
                 image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), AllPlanes, ZPixmap);
               }) ||
      image == nullptr) {
    if (image != nullptr) XDestroyImage(image);
    return std::nullopt;
  }
  ColourCheck check;
  check.width = image->width;
  check.height = image->height;
  // These x and y hide the parameters and restart at 0, which makes the recorded position relative
  // to the rectangle.
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Going through the image's masks makes the result independent of the visual: in a 5-6-5
      // layout pixel 0xf800 has red 31 of 31 and becomes ff0000.
      const std::uint32_t colour = Channel(pixel, image->red_mask) << 16 |
                                   Channel(pixel, image->green_mask) << 8 |
                                   Channel(pixel, image->blue_mask);
      // Without a given colour the top left pixel becomes the reference, so it never counts as
      // different itself.
      if (!rgb) rgb = colour;
      if (colour == *rgb) continue;
      // The old count is tested, so only the first differing pixel is recorded while all of them
      // are counted.
      if (check.others++ == 0) {
        check.firstX = x;
        check.firstY = y;
        check.firstColour = colour;
      }
    }
  }
  XDestroyImage(image);
  if (compared != nullptr) *compared = rgb.value_or(0);
  return check;
}

}  // namespace

std::optional<ColourCheck> CheckColour(Display* display, Window window, std::uint32_t rgb, int x,
                                       int y, int width, int height) {
  return Compare(display, window, rgb, x, y, width, height, nullptr);
}

// Passing no colour makes Compare choose the top left pixel's and store it in picture.colour; a
// failed read discards the half-filled picture.
std::optional<Picture> ReadPicture(Display* display, Window window) {
  const auto info = Describe(display, window);
  if (!info || !info->viewable) return std::nullopt;
  Picture picture;
  const auto check =
      Compare(display, window, std::nullopt, 0, 0, info->width, info->height, &picture.colour);
  if (!check) return std::nullopt;
  picture.check = *check;
  return picture;
}

std::string DescribePicture(const Picture& picture) {
  char text[160];
  if (picture.oneColour()) {
    std::snprintf(text, sizeof text, "%06x, %dx%d", static_cast<unsigned>(picture.colour),
                  picture.check.width, picture.check.height);
  } else {
    std::snprintf(text, sizeof text, "%dx%d of more than one colour: %06x at 0,0, %06x at %d,%d",
                  picture.check.width, picture.check.height, static_cast<unsigned>(picture.colour),
                  static_cast<unsigned>(picture.check.firstColour), picture.check.firstX,
                  picture.check.firstY);
  }
  return text;
}

std::optional<Window> ParseWindowId(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // Base 0 lets the prefix choose the base: "26", "0x1a" and "032" (octal) all give 26. Trailing
  // characters are refused below, and so is 0, which is no window and also what strtoul returns
  // when it finds no number.
  const unsigned long value = std::strtoul(text.c_str(), &end, 0);
  if (end == nullptr || *end != '\0' || value == 0) return std::nullopt;
  return static_cast<Window>(value);
}

// The 0x prefix lets ParseWindowId read the result back: 26 is written as "0x1a".
std::string FormatWindowId(Window window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(window));
  return text;
}

}  // namespace e2e
