// Peer: SDL2's window surface with its default settings, filled with black and shown each frame.
// On X11 SDL backs the surface with an OpenGL texture unless SDL_FRAMEBUFFER_ACCELERATION says
// otherwise; the default is what a program gets, so the default is measured.
#include <SDL.h>

#include <cstdio>

#include "frame_meter.h"

int main(int argc, char** argv) {
  const double seconds = bench::RunSeconds(argc, argv);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bench-sdl-surface: SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bench sdl surface", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    std::fprintf(stderr, "bench-sdl-surface: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }

  bench::FrameMeter meter(seconds);
  bool running = true;
  while (running) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) running &= event.type != SDL_QUIT;
    // The surface is valid until the window's size changes; asking each frame is what SDL's own
    // documentation tells a program to do, and costs a pointer check.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
      std::fprintf(stderr, "bench-sdl-surface: %s\n", SDL_GetError());
      break;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
    running &= meter.Frame();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
