// Winport's windows take no drops (a Win32 window takes them only after DragAcceptFiles, which
// this subset does not offer), so the drag-and-drop messages of other programs are not theirs to
// answer. SDL 2.26 answers them whether or not its window announced itself as a drop target: it
// looks up the atoms an XdndEnter names (a junk one makes it crash on the failed lookup) and
// replies to the source an XdndPosition names (a gone one, when the dragging program quit
// mid-drag, is an X error). The messages are dropped as they are read, before SDL sees them.
// Kept apart because Xlib's headers define names (Window, Bool, None, ...) that clash with Win32's.
#pragma once

struct _XDisplay;

namespace winport::window_system {

// On SDL's connection, once: Xdnd client messages are discarded as they arrive.
void RefuseX11Drops(_XDisplay* display);

}  // namespace winport::window_system
