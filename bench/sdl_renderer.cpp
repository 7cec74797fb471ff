// Peer: SDL2's 2D renderer on OpenGL, clearing to black and presenting without vertical sync, as a
// program written for SDL2 would draw its black window.
#include <SDL.h>

#include <cstdio>

#include "frame_meter.h"

int main(int argc, char** argv) {
  const double seconds = bench::RunSeconds(argc, argv);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bench-sdl-renderer: SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bench sdl renderer", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer =
      window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (renderer == nullptr) {
    std::fprintf(stderr, "bench-sdl-renderer: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    std::fprintf(stderr, "bench-sdl-renderer: renderer %s\n", info.name);
  }

  bench::FrameMeter meter(seconds);
  bool running = true;
  while (running) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) running &= event.type != SDL_QUIT;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    running &= meter.Frame();
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
