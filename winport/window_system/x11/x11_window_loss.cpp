#include "x11_window_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "x11_errors.h"

namespace winport::window_system {
namespace {

struct Watched {
  XID window;
  Uint32 sdlId;  // the SDL window's, or for a child its parent's
  bool child;
};
// Read and written on the thread that runs the windows, which takes their events.
std::vector<Watched> watched;

// The SDL window id for the watched X11 window `window` (its parent's, for a child), else 0.
Uint32 FindWatched(XID window, bool child) {
  const auto found = std::find_if(watched.begin(), watched.end(), [&](const Watched& entry) {
    return entry.window == window && entry.child == child;
  });
  return found != watched.end() ? found->sdlId : 0;
}

}  // namespace

void WatchX11Window(Uint32 sdlId, unsigned long window) {
  watched.push_back(Watched{window, sdlId, false});
  PassOverX11ErrorsAbout(window);
  // SDL selects StructureNotify on its windows but passes DestroyNotify by; with this it hands
  // every X event out as SDL_SYSWMEVENT too.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void WatchX11Child(Uint32 parent, unsigned long child) {
  watched.push_back(Watched{child, parent, true});
  PassOverX11ErrorsAbout(child);
}

void UnwatchX11Child(unsigned long child) {
  std::erase_if(watched,
                [child](const Watched& entry) { return entry.child && entry.window == child; });
  StopPassingOverX11ErrorsAbout(child);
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

bool X11WindowExists(Display* display, ::Window window) {
  // Errors about the window are passed over (WatchX11Window): a gone one only fails the request.
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) != 0;
}

void ReleaseWaitForUnmap(Display* display, ::Window window) {
  XEvent event = {};
  event.xunmap.type = UnmapNotify;
  event.xunmap.display = display;
  event.xunmap.event = window;
  event.xunmap.window = window;
  XPutBackEvent(display, &event);
}

}  // namespace winport::window_system
