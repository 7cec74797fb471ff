// The floor under any SDL2 program's first frame: SDL's video started on X11 (with the program's
// settings for it: no bus to find, so none tried; an empty Compose table for SDL's X input method,
// which would parse the locale's otherwise), a 640x480 window shown, its window surface
// (SDL_FRAMEBUFFER_ACCELERATION=0: MIT-SHM, no OpenGL) filled black and shown once. Writes
// "first present: <seconds on CLOCK_MONOTONIC>" and then "fps: 0" lines until SIGTERM, as the
// other rows do.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bench-sdl-first-frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bench sdl first frame", 0, 0, 640, 480, 0);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    std::fprintf(stderr, "bench-sdl-first-frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "first present: %lld.%09ld\n", static_cast<long long>(now.tv_sec),
               now.tv_nsec);
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) {
        SDL_Quit();
        return 0;
      }
    }
    static int ticks = 0;
    if (++ticks % 10 == 0) std::fprintf(stderr, "fps: 0\n");
    SDL_Delay(100);
  }
}
