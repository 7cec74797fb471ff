#include "wayland_plain_window.h"

#include <SDL_vulkan.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace winport::window_system {
namespace {

// The directory of the running executable, with its slash; empty when /proc cannot say.
std::string ExecutableDirectory() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string executable(path, static_cast<std::size_t>(length));
  const std::size_t slash = executable.rfind('/');
  return slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
}

Uint32 LoadShim() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "wayland") != 0) return 0;
  const std::string directory = ExecutableDirectory();
  if (directory.empty()) return 0;
  // By its absolute path: no search path may put another library in its place.
  const std::string shim = directory + kVulkanShimName;
  if (access(shim.c_str(), R_OK) != 0) return 0;
  if (SDL_Vulkan_LoadLibrary(shim.c_str()) != 0) {
    std::fprintf(stderr, "winport: %s does not load (%s); windows are made with OpenGL\n",
                 shim.c_str(), SDL_GetError());
    return 0;
  }
  return SDL_WINDOW_VULKAN;
}

}  // namespace

Uint32 PlainWindowFlag() {
  static const Uint32 flag = LoadShim();
  return flag;
}

}  // namespace winport::window_system
