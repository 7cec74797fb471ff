#include "opengl_probe.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "sdl_window_system.h"
#include "settings/settings.h"
#include "x11/mesa_quirks.h"
#include "x11/x11_opengl_probe.h"

namespace winport::window_system {
namespace {

// DRM numbers render nodes from 128, 64 of them per system.
constexpr int kFirstRenderNode = 128;
constexpr int kRenderNodes = 64;

OpenGLSupport ProbeWayland() {
  OpenGLSupport support;
  support.available = true;  // EGL, which SDL loads for an OpenGL window; it may still fail there
  for (int node = kFirstRenderNode; node < kFirstRenderNode + kRenderNodes; ++node) {
    char path[32];
    std::snprintf(path, sizeof path, "/dev/dri/renderD%d", node);
    if (access(path, R_OK | W_OK) == 0) {
      support.hardware = true;
      return support;
    }
  }
  support.whyNot = "this process can open no DRM render node (/dev/dri/renderD*)";
  return support;
}

OpenGLSupport Probe() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) return ProbeWayland();
  int screen = 0;
  xcb_connection_t* witness = SdlVideoX11Witness(&screen);
  return ProbeX11OpenGL(witness, screen);
}

}  // namespace

const OpenGLSupport& ProbeOpenGL() {
  static const OpenGLSupport support = Probe();
  return support;
}

bool OpenGLDeviceCouldRun() {
  const OpenGLSupport& support = ProbeOpenGL();
  const bool software =
      support.available && ReadSwitch("ALLOW_SOFTWARE_RENDERER") && !AddressSpaceLimited();
  if (software) KeepMesaWithinThreadLimit();
  return support.hardware || software;
}

}  // namespace winport::window_system
