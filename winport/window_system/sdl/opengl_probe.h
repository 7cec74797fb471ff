// Whether an OpenGL device can run on the session's display, decided before anything loads an
// OpenGL library: on a machine without a GPU the driver costs tens of megabytes and a tenth of a
// second to load, only for the device to be refused as software, and the reference device that
// takes over needs none of it.
#pragma once

namespace winport::window_system {

struct OpenGLSupport {
  // Some OpenGL renderer can run on the display's windows (GLX on X11, EGL on Wayland).
  bool available = false;
  // Hardware rendering can exist here; the renderer itself still has the last word.
  bool hardware = false;
  // Why not, in words, when `hardware` is false.
  const char* whyNot = "";
};

// The answer for the window system SDL runs on: the X server's (x11_opengl_probe.h), or on Wayland,
// where the compositor cannot be asked, whether this process can open a DRM render node, without
// which no driver renders with a GPU for it. Asked once; later calls return the same answer.
const OpenGLSupport& ProbeOpenGL();

// Whether the hardware driver type could make an OpenGL device on this display's windows: hardware
// rendering can exist, or OpenGL can and WINPORT_ALLOW_SOFTWARE_RENDERER=1 admits a software
// renderer. Windows get OpenGL only then, since an OpenGL window makes SDL load the library.
bool OpenGLDeviceCouldRun();

}  // namespace winport::window_system
