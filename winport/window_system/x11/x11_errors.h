// The one X error policy of the process. Xlib has one protocol error handler and one I/O error
// handler for every connection of the process (SDL's, the surfaces' own, a message box's), so they
// are installed here alone, before the first connection is opened:
//   - a broken connection (the server died or was killed, or libxcb closed it: out of memory, a
//     request too long) ends the program at once with one line that names the cause and exit
//     code 1: nothing can be drawn any more, and SDL and Mesa do not expect their connection to
//     vanish;
//   - a protocol error that a connection of ours expects (a surface's put to a window destroyed
//     under it) goes to that connection's sink;
//   - an error about a window that another client destroyed means only that it is gone, which its
//     DestroyNotify tells in order: passed over;
//   - any other error is a request of ours that failed because of what another client did or
//     sent (a drag whose source has gone, a junk client message that SDL answers): the program
//     goes on, and the first few are logged. Never Xlib's default handler, which prints a dump and
//     calls exit() from inside the X call, where nothing is in a state to be torn down.
// For the X11 parts alone, which include Xlib: its names (Window, Bool, None, ...) clash with
// Win32's.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace winport::window_system {

// Installs both handlers, once. Call before any X connection is opened.
void InstallX11ErrorPolicy();

// Opens the witness (below) to the server $DISPLAY names, and says whether it answers and which of
// its screens is named. Through libxcb alone: Xlib's XOpenDisplay, under a failed allocation,
// crashes, asserts, or waits forever destroying a condition variable it never made.
bool OpenX11Witness(int* screen);
// The witness, for a few plain requests at start-up whose replies it then holds no more (the OpenGL
// probe), and for requests without replies that must go out while SDL's connection is held by a
// wait (x11_map_watch.h); nullptr before OpenX11Witness has succeeded.
xcb_connection_t* X11Witness();

// Keeps the witness, a connection on which nothing is ever asked, as a witness of the server:
// Mesa's GLX dereferences an empty reply when the server has gone, instead of reporting the lost
// connection, and a SIGSEGV once the witness has reached its end is taken for that and ends the
// program as a broken connection does. Any other SIGSEGV goes on to the handler there was before.
void WatchX11ServerThrough();

// Protocol errors on `display` (a connection of ours other than SDL's) go to `sink` with `data`,
// on the thread inside the Xlib call that read them. Until RemoveX11ErrorSink.
using X11ErrorSink = void (*)(void* data, const XErrorEvent& error);
void AddX11ErrorSink(Display* display, X11ErrorSink sink, void* data);
void RemoveX11ErrorSink(Display* display);

// Errors about `window` (BadWindow, BadDrawable, BadMatch about it) are passed over from now on,
// also after it is gone: it may be destroyed by another client at any time. `window` 0 is none.
void PassOverX11ErrorsAbout(unsigned long window);
// Until the window is destroyed by us and the server has taken that.
void StopPassingOverX11ErrorsAbout(unsigned long window);

}  // namespace winport::window_system
