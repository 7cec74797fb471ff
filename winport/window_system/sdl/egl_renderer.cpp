// EGL is reached like GL, through SDL_GL_GetProcAddress (which asks eglGetProcAddress): winport
// does not link libEGL, and the functions then come from the library SDL made the context with.
//
// Mesa tells a software driver apart on EGL by its device: with EGL_EXT_device_query the display
// names the device it runs on, and Mesa's software device carries EGL_MESA_device_software. A
// hardware device carries EGL_EXT_device_drm (or _render_node) instead.
#include "egl_renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "gl_lookup.h"

namespace winport::window_system {

const char* EglSoftwareReason(void* context) {
  const auto getCurrentContext = LookUp<PFNEGLGETCURRENTCONTEXTPROC>("eglGetCurrentContext");
  const auto getCurrentDisplay = LookUp<PFNEGLGETCURRENTDISPLAYPROC>("eglGetCurrentDisplay");
  const auto queryString = LookUp<PFNEGLQUERYSTRINGPROC>("eglQueryString");
  if (getCurrentContext == nullptr || getCurrentDisplay == nullptr || queryString == nullptr) {
    return nullptr;
  }
  const EGLContext current = getCurrentContext();
  if (current == EGL_NO_CONTEXT || current != static_cast<EGLContext>(context)) return nullptr;
  const EGLDisplay display = getCurrentDisplay();
  if (display == EGL_NO_DISPLAY) return nullptr;

  // Device queries are client extensions (asked of no display) and display extensions.
  const char* clientExtensions = queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExtensions, "EGL_EXT_device_query") &&
      !HasExtension(clientExtensions, "EGL_EXT_device_base")) {
    return nullptr;
  }
  const auto queryDisplay = LookUp<PFNEGLQUERYDISPLAYATTRIBEXTPROC>("eglQueryDisplayAttribEXT");
  const auto queryDevice = LookUp<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
  if (queryDisplay == nullptr || queryDevice == nullptr) return nullptr;
  EGLAttrib device = 0;
  if (queryDisplay(display, EGL_DEVICE_EXT, &device) != EGL_TRUE || device == 0) return nullptr;
  const char* deviceExtensions =
      queryDevice(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
  if (HasExtension(deviceExtensions, "EGL_MESA_device_software")) {
    return "a device EGL reports as software";
  }
  return nullptr;
}

}  // namespace winport::window_system
