#include "x11_window_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace winport::win32 {
namespace {

// The X11 windows of SDL windows ever made in this process, and the OpenGL device's children of
// them that are still there. A fixed array, since the error handler may run inside any Xlib call
// and must not allocate; a program has a few windows, and beyond this many the errors about the
// later ones go to Xlib's handler as before.
constexpr std::size_t kCapacity = 256;
struct Watched {
  std::atomic<XID> window;
  Uint32 sdlId;  // the SDL window's, or for a child its parent's
  bool child;
};
std::array<Watched, kCapacity> watched = {};
std::atomic<std::size_t> watchedCount = 0;

// The SDL window id for the watched X11 window `window` (its parent's, for a child), else 0.
Uint32 FindWatched(XID window, bool child) {
  const std::size_t count = std::min(watchedCount.load(), kCapacity);
  for (std::size_t i = 0; i < count; ++i) {
    if (watched[i].window.load() == window && watched[i].child == child) return watched[i].sdlId;
  }
  return 0;
}

XErrorHandler previousHandler = nullptr;

bool IsWatched(XID window) {
  if (window == 0) return false;  // a free entry's
  const std::size_t count = std::min(watchedCount.load(), kCapacity);
  for (std::size_t i = 0; i < count; ++i) {
    if (watched[i].window.load() == window) return true;
  }
  return false;
}

// Requests about a window that another client destroyed fail with BadWindow, and drawing into it
// (a shared-memory image put, a GC on it) with BadDrawable, on whichever connection made them.
// They only tell that the window is gone, which its DestroyNotify tells in order; nothing is to be
// undone.
int OnError(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      IsWatched(error->resourceid)) {
    return 0;
  }
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void HandleX11WindowErrors() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  previousHandler = XSetErrorHandler(OnError);
}

void WatchX11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  const std::size_t at = watchedCount.load();
  if (at >= kCapacity) return;
  watched[at].sdlId = SDL_GetWindowID(window);
  watched[at].child = false;
  watched[at].window.store(info.info.x11.window);
  watchedCount.store(at + 1);
  // SDL selects StructureNotify on its windows but passes DestroyNotify by; with this it hands
  // every X event out as SDL_SYSWMEVENT too.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Children come and go with swap chains, so their entries are used again once free (0). Entries
// are written on the thread that runs the windows alone; the error handler only reads them.
void WatchX11Child(Uint32 parent, unsigned long child) {
  std::size_t at = 0;
  const std::size_t count = std::min(watchedCount.load(), kCapacity);
  while (at < count && watched[at].window.load() != 0) ++at;
  if (at >= kCapacity) return;
  watched[at].sdlId = parent;
  watched[at].child = true;
  watched[at].window.store(child);
  if (at == count) watchedCount.store(at + 1);
}

void UnwatchX11Child(unsigned long child) {
  const std::size_t count = std::min(watchedCount.load(), kCapacity);
  for (std::size_t i = 0; i < count; ++i) {
    if (watched[i].child && watched[i].window.load() == child) watched[i].window.store(0);
  }
}

Uint32 X11WindowDestroyed(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& event = message->msg.x11.event;
  if (event.type != DestroyNotify) return 0;
  return FindWatched(event.xdestroywindow.window, false);
}

Uint32 X11ChildExposed(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& event = message->msg.x11.event;
  if (event.type != Expose) return 0;
  return FindWatched(event.xexpose.window, true);
}

}  // namespace winport::win32
