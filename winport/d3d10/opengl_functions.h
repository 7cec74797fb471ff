// The OpenGL entry points the OpenGL presenter calls, looked up through its GL surface once per
// context.
//
// No GL function is called through its symbol: the window system loads the driver's library itself
// when it makes an OpenGL window, and every entry point, GL 1.1 ones included, is taken from there
// (GlSurface::GetProcAddress), so that the functions come from the same library as the context. The
// build names OpenGL::GL and OpenGL::GLX for their headers; as no symbol of theirs is used, the
// linker (with --as-needed, GCC's default on Debian) records no dependency on libOpenGL or libGLX,
// and the program starts on a machine without them.
//
// On GLX a looked-up pointer is not proof that the driver implements the function (the loader
// hands out dispatch stubs for any name), so the caller checks the GL version or extension before
// relying on the framebuffer-object functions.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1  // declarations only, so that decltype can name the signatures
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "window_system/gl_surface.h"

namespace winport::d3d10 {

// GL 1.1, then GL 3.0 / ARB_framebuffer_object (same names and signatures in both).
#define WINPORT_OPENGL_FUNCTIONS(X)        \
  X(glGetString)                           \
  X(glGetError)                            \
  X(glDisable)                             \
  X(glClearColor)                          \
  X(glClear)                               \
  X(glPixelStorei)                         \
  X(glReadBuffer)                          \
  X(glReadPixels)                          \
  X(glGenFramebuffers)                     \
  X(glDeleteFramebuffers)                  \
  X(glBindFramebuffer)                     \
  X(glCheckFramebufferStatus)              \
  X(glFramebufferRenderbuffer)             \
  X(glGetFramebufferAttachmentParameteriv) \
  X(glGenRenderbuffers)                    \
  X(glDeleteRenderbuffers)                 \
  X(glBindRenderbuffer)                    \
  X(glRenderbufferStorage)                 \
  X(glBlitFramebuffer)

struct OpenGLFunctions {
#define WINPORT_DECLARE_FUNCTION(name) decltype(&::name) name = nullptr;
  WINPORT_OPENGL_FUNCTIONS(WINPORT_DECLARE_FUNCTION)
#undef WINPORT_DECLARE_FUNCTION

  // Looks every entry point up. False, naming the missing one in `whyNot`, if any is absent.
  bool Load(window_system::GlSurface& surface, std::string* whyNot) {
#define WINPORT_LOAD_FUNCTION(function)                                               \
  function = reinterpret_cast<decltype(function)>(surface.GetProcAddress(#function)); \
  if (function == nullptr) {                                                          \
    *whyNot = "OpenGL entry point " #function " is missing";                          \
    return false;                                                                     \
  }
    WINPORT_OPENGL_FUNCTIONS(WINPORT_LOAD_FUNCTION)
#undef WINPORT_LOAD_FUNCTION
    return true;
  }
};

}  // namespace winport::d3d10
