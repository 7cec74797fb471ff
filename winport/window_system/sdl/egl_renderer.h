// What EGL says about the OpenGL context SDL made with it (on Wayland always; on X11 when asked).
// Kept apart from the GLX checks in x11/x11_glx.cpp: the two APIs' headers and rules differ.
#pragma once

namespace winport::window_system {

// Why the current context, when it is the EGL context `context`, is not hardware: e.g. "a device
// EGL reports as software"; nullptr when EGL does not say so, or the context is not EGL's.
const char* EglSoftwareReason(void* context);

}  // namespace winport::window_system
