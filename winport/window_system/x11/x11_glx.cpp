// What GLX says about a context SDL made, asked through the library SDL loaded (gl_lookup.h).
#include "x11_glx.h"

#include <SDL.h>

#include "sdl/gl_lookup.h"

// Last: Xlib's macros. Types only; GLX is reached through SDL_GL_GetProcAddress like the rest of
// GL.
#include <GL/glx.h>

namespace winport::window_system {

bool IsGlxContext(void* context) {
  const auto getCurrentContext = LookUp<decltype(&glXGetCurrentContext)>("glXGetCurrentContext");
  return context != nullptr && getCurrentContext != nullptr &&
         getCurrentContext() == static_cast<GLXContext>(context);
}

// What GLX itself says about the current context, when SDL made it with GLX (SDL can also use
// EGL on X11; then there is no GLX context and only the renderer's name decides). An indirect
// context renders in the X server, never on a GPU of ours. Mesa also says outright whether its
// renderer is accelerated (GLX_MESA_query_renderer), which catches software drivers whatever
// their name. SDL's own SDL_GL_ACCELERATED_VISUAL only echoes what was requested, so it is no
// help here.
const char* GlxSoftwareReason(void* context) {
  const auto getCurrentContext = LookUp<decltype(&glXGetCurrentContext)>("glXGetCurrentContext");
  const auto getCurrentDisplay = LookUp<decltype(&glXGetCurrentDisplay)>("glXGetCurrentDisplay");
  if (getCurrentContext == nullptr || getCurrentDisplay == nullptr) return nullptr;
  const GLXContext glxContext = getCurrentContext();
  if (glxContext == nullptr || glxContext != static_cast<GLXContext>(context)) return nullptr;
  Display* display = getCurrentDisplay();
  if (display == nullptr) return nullptr;

  const auto isDirect = LookUp<decltype(&glXIsDirect)>("glXIsDirect");
  if (isDirect != nullptr && !isDirect(display, glxContext)) return "an indirect GLX context";

  const auto queryContext = LookUp<decltype(&glXQueryContext)>("glXQueryContext");
  const auto queryExtensions =
      LookUp<decltype(&glXQueryExtensionsString)>("glXQueryExtensionsString");
  int screen = DefaultScreen(display);
  if (queryContext != nullptr) queryContext(display, glxContext, GLX_SCREEN, &screen);
  if (queryExtensions != nullptr &&
      HasExtension(queryExtensions(display, screen), "GLX_MESA_query_renderer")) {
    const auto queryRenderer =
        LookUp<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>("glXQueryCurrentRendererIntegerMESA");
    unsigned int accelerated = 1;
    if (queryRenderer != nullptr && queryRenderer(GLX_RENDERER_ACCELERATED_MESA, &accelerated) &&
        accelerated == 0) {
      return "a renderer GLX reports as not accelerated";
    }
  }
  return nullptr;
}
}  // namespace winport::window_system
