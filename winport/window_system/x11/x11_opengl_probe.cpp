// The X server's answer about OpenGL, from plain xcb requests (so that nothing of OpenGL's is set
// up for it), on the witness connection that start-up opened anyway, or on a connection of its own.
#include "x11_opengl_probe.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <sys/socket.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "x11_deadline.h"

namespace winport::window_system {

namespace {

// GLX's QueryServerString request and its reply (glxproto.h has the same layout; its names clash
// with nothing here, but it drags in Xlib's types, so the few fields are written out).
constexpr std::uint8_t kGlxQueryServerString = 19;
constexpr std::uint32_t kGlxVendor = 1;

struct QueryServerStringRequest {
  std::uint8_t majorOpcode;  // filled in by xcb
  std::uint8_t minorOpcode;  // filled in by xcb
  std::uint16_t length;      // filled in by xcb
  std::uint32_t screen;
  std::uint32_t name;
};

struct QueryServerStringReply {
  std::uint8_t responseType;
  std::uint8_t pad0;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint32_t pad1;
  std::uint32_t stringLength;
  std::uint8_t pad2[16];
  // then stringLength bytes of the string
};
static_assert(sizeof(QueryServerStringReply) == 32);

// Keys for xcb's cache of extension data; xcb fills in the ids.
xcb_extension_t glxExtension = {"GLX", 0};
xcb_extension_t dri3Extension = {"DRI3", 0};
xcb_extension_t dri2Extension = {"DRI2", 0};

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// The GLX server's vendor string, or "" when the server does not answer.
std::string GlxServerVendor(xcb_connection_t* connection, int screen) {
  QueryServerStringRequest request = {};
  request.screen = static_cast<std::uint32_t>(screen);
  request.name = kGlxVendor;
  // xcb writes into the two slots before the request's own.
  iovec parts[4] = {};
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  xcb_protocol_request_t protocol = {};
  protocol.count = 1;
  protocol.ext = &glxExtension;
  protocol.opcode = kGlxQueryServerString;
  protocol.isvoid = 0;
  const unsigned int sequence =
      xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol);
  if (sequence == 0) return {};
  xcb_generic_error_t* error = nullptr;
  std::unique_ptr<void, FreeReply> reply(xcb_wait_for_reply(connection, sequence, &error));
  std::free(error);
  if (reply == nullptr) return {};
  const auto* header = static_cast<const QueryServerStringReply*>(reply.get());
  // The reply's length counts the 4-byte units after its first 32 bytes: the string's room.
  std::size_t length = header->stringLength;
  if (length > std::size_t{header->length} * 4) return {};
  const char* text = static_cast<const char*>(reply.get()) + sizeof(QueryServerStringReply);
  // The count includes the terminating NUL on some servers.
  while (length > 0 && text[length - 1] == '\0') --length;
  return std::string(text, length);
}

// Mesa's GLX server (Xorg's, Xvfb's, Xwayland's) names SGI, whose code it grew from. It renders on
// a GPU only through DRI3 or DRI2; without them a client gets a software renderer or indirect GLX.
bool IsMesaGlxServer(const std::string& vendor) {
  return vendor.find("SGI") != std::string::npos || vendor.find("Mesa") != std::string::npos;
}

// Direct rendering passes buffers (file descriptors, or DRM names the kernel checks) between the
// client and the server on this machine: a connection over the network can never have it.
bool IsLocalConnection(xcb_connection_t* connection) {
  sockaddr_storage address = {};
  socklen_t length = sizeof address;
  if (getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address),
                  &length) != 0) {
    return false;
  }
  return address.ss_family == AF_UNIX;
}

OpenGLSupport Probe(xcb_connection_t* shared, int sharedScreen) {
  // libxcb's reply wait has no bound when an allocation fails (x11_deadline.h); past it the
  // connection ends, the replies are missing, and the probe answers as for a server without GLX.
  const X11Deadline deadline(kX11OpeningBound);
  OpenGLSupport support;
  int screen = 0;
  std::unique_ptr<xcb_connection_t, Disconnect> own;
  if (shared != nullptr) {
    screen = sharedScreen;
  } else {
    own.reset(xcb_connect(nullptr, &screen));
  }
  xcb_connection_t* const connection = shared != nullptr ? shared : own.get();
  if (xcb_connection_has_error(connection) != 0) {
    support.whyNot = "no connection to the X server";
    return support;
  }
  // The three queries go out together: one round trip for all.
  xcb_prefetch_extension_data(connection, &glxExtension);
  xcb_prefetch_extension_data(connection, &dri3Extension);
  xcb_prefetch_extension_data(connection, &dri2Extension);
  const auto present = [&](xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data != nullptr && data->present != 0;
  };
  const bool glx = present(&glxExtension);
  const bool directRendering = present(&dri3Extension) || present(&dri2Extension);
  if (!glx) {
    support.whyNot = "the X server has no GLX extension";
    return support;
  }
  support.available = true;
  if (!IsLocalConnection(connection)) {
    support.whyNot = "the X server is reached over the network, where there is no direct rendering";
    return support;
  }
  if (directRendering) {
    support.hardware = true;
    return support;
  }
  const std::string vendor = GlxServerVendor(connection, screen);
  if (vendor.empty()) {
    support.whyNot = "the X server's GLX does not name its vendor";
  } else if (IsMesaGlxServer(vendor)) {
    support.whyNot = "the X server offers no direct rendering (no DRI3 or DRI2 extension)";
  } else {
    // A vendor's own GLX server renders directly through its own driver.
    support.hardware = true;
  }
  return support;
}

}  // namespace

const OpenGLSupport& ProbeX11OpenGL(xcb_connection_t* shared, int screen) {
  static const OpenGLSupport support = Probe(shared, screen);
  return support;
}

}  // namespace winport::window_system
