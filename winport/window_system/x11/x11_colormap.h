#pragma once

struct _XDisplay;

namespace winport::window_system {

// When SDL gave the window a DirectColor visual (it does for OpenGL-capable windows on some
// servers), stores an identity ramp in each channel of its colormap, so that a pixel value means
// the colour it means in a TrueColor visual.
void SetX11IdentityColormap(_XDisplay* display, unsigned long window);

}  // namespace winport::window_system
