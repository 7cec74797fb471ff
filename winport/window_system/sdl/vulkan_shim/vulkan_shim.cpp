// The Vulkan loader that winport hands SDL on Wayland, as a library of its own beside the
// executable (libwinport-vulkan-shim.so). SDL 2.26 makes every Wayland window that is not a
// Vulkan window an OpenGL one: it loads libEGL and Mesa's driver (with libLLVM, near 60 MB) and
// gives the window an EGL surface, even where winport's reference device presents through wl_shm
// buffers of its own. A Vulkan window is a bare wl_surface; making one, SDL only loads the loader
// and checks that it names the instance extensions of Wayland surfaces. This library answers that
// check and nothing else: it has no instance, device or surface to give, so nobody can render
// with it (sdl/wayland_plain_window.h).
//
// The types and values are Vulkan's own, as Vulkan defines them; no Vulkan header is needed.
#include <cstdint>
#include <cstring>

namespace {

using VkResult = std::int32_t;
constexpr VkResult kVkSuccess = 0;
constexpr VkResult kVkIncomplete = 5;
constexpr VkResult kVkErrorLayerNotPresent = -6;

constexpr std::size_t kVkMaxExtensionNameSize = 256;
struct VkExtensionProperties {
  char extensionName[kVkMaxExtensionNameSize];
  std::uint32_t specVersion;
};

struct Extension {
  const char* name;
  std::uint32_t specVersion;
};
// What SDL 2.26's Wayland driver requires of a loader (SDL_waylandvulkan.c).
constexpr Extension kExtensions[] = {{"VK_KHR_surface", 25}, {"VK_KHR_wayland_surface", 6}};
constexpr std::uint32_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];

// As Vulkan has it: the count alone when `properties` is null; else up to `*count`
// entries, and VK_INCOMPLETE when that was too few. No layer is offered.
VkResult EnumerateInstanceExtensionProperties(const char* layer, std::uint32_t* count,
                                              VkExtensionProperties* properties) {
  if (layer != nullptr) return kVkErrorLayerNotPresent;
  if (properties == nullptr) {
    *count = kExtensionCount;
    return kVkSuccess;
  }
  const std::uint32_t written = *count < kExtensionCount ? *count : kExtensionCount;
  for (std::uint32_t i = 0; i < written; ++i) {
    std::memset(&properties[i], 0, sizeof properties[i]);
    std::memcpy(properties[i].extensionName, kExtensions[i].name, std::strlen(kExtensions[i].name));
    properties[i].specVersion = kExtensions[i].specVersion;
  }
  *count = written;
  return written < kExtensionCount ? kVkIncomplete : kVkSuccess;
}

}  // namespace

// The loader's one entry point. Null, as Vulkan allows, for every function that is
// not offered: vkCreateInstance among them, so that nothing renders through this library.
extern "C" __attribute__((visibility("default"))) void* vkGetInstanceProcAddr(void* instance,
                                                                              const char* name) {
  if (instance == nullptr && name != nullptr &&
      std::strcmp(name, "vkEnumerateInstanceExtensionProperties") == 0) {
    return reinterpret_cast<void*>(&EnumerateInstanceExtensionProperties);
  }
  return nullptr;
}
