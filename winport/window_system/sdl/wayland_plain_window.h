// A Wayland window without OpenGL, for a process in which no OpenGL device can run.
//
// SDL 2.26 makes every Wayland window that lacks SDL_WINDOW_VULKAN an OpenGL window whatever it is
// asked (Wayland_CreateWindow calls SDL_GL_LoadLibrary and creates an EGL window surface), which
// maps libEGL, Mesa's driver and libLLVM, tens of megabytes, into a process whose reference device
// presents through its own wl_shm buffers. A Vulkan window is a bare wl_surface, and SDL makes one
// once a Vulkan loader that names the Wayland surface extensions is loaded: winport's own
// (vulkan_shim/), which offers nothing else, so that the window is plain.
#pragma once

#include <SDL.h>

namespace winport::window_system {

// The file name of that loader, looked for beside the executable only.
inline constexpr char kVulkanShimName[] = "libwinport-vulkan-shim.so";

// The flag that makes SDL's window plain, to be given to SDL_CreateWindow: SDL_WINDOW_VULKAN on
// Wayland once the loader beside the executable (/proc/self/exe) has been handed to SDL; else 0,
// also on X11, where a window without SDL_WINDOW_OPENGL has no OpenGL already, and where the
// loader is missing (then the window is made as SDL makes it, with OpenGL). The loader stays loaded
// for the process's life; SDL video must be running.
Uint32 PlainWindowFlag();

}  // namespace winport::window_system
