// GLX's own answers about the OpenGL context SDL made on an X11 window.
#pragma once

namespace winport::window_system {

// Whether `context` (SDL's, current now) is a GLX context: SDL can make EGL contexts on X11 too.
bool IsGlxContext(void* context);

// Why the current context, when it is the GLX context `context`, is not hardware; nullptr when
// GLX does not say so, or the context is not GLX's.
const char* GlxSoftwareReason(void* context);

}  // namespace winport::window_system
