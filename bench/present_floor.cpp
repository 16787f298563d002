// present_floor.cpp: the floor for bench/present_bench.sh: the least an SDL program can do to
// show an unchanging 800 x 600 picture 60 times a second on one presenting path. The game's
// cost on the same path is set beside it.
// Usage: tamsor_present_floor software|accelerated SECONDS
//   software:    SDL's window surface without GL (X shared memory), the picture copied in and
//                shown each frame, paced by an absolute-time sleep.
//   accelerated: SDL's default renderer with vsync, the picture uploaded into a streaming
//                texture and copied each frame.
#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::uint64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

void SleepUntil(std::uint64_t deadline) {
  timespec at{static_cast<time_t>(deadline / 1000000000u),
              static_cast<long>(deadline % 1000000000u)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool software = argc > 1 && std::strcmp(argv[1], "software") == 0;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("present floor", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 800, 600, 0);
  if (window == nullptr) return 1;
  // A picture with something in every row: a gradient.
  std::vector<std::uint32_t> picture(800 * 600);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x)
      picture[y * 800 + x] = ((x / 4) << 16) | ((y * 255 / 600) << 8) | 0x40;
  }
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  if (!software) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) return 1;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                800, 600);
  }
  const std::uint64_t period = 1000000000u / 60;
  const std::uint64_t start = Now();
  const std::uint64_t end = start + static_cast<std::uint64_t>(seconds * 1e9);
  std::uint64_t frames = 0;
  std::uint64_t deadline = Now();
  bool running = true;
  while (running && Now() < end) {
    ++frames;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      if (e.type == SDL_QUIT) running = false;
    }
    if (software) {
      SDL_Surface* screen = SDL_GetWindowSurface(window);
      if (screen == nullptr) return 1;
      SDL_ConvertPixels(800, 600, SDL_PIXELFORMAT_RGB888, picture.data(), 800 * 4,
                        screen->format->format, screen->pixels, screen->pitch);
      SDL_UpdateWindowSurface(window);
      deadline += period;
      SleepUntil(deadline);
    } else {
      SDL_UpdateTexture(texture, nullptr, picture.data(), 800 * 4);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
  }
  // Every frame shows the whole picture: the bytes shown a second follow from the rate.
  std::printf("floor: %llu frames in %.3f s\n", static_cast<unsigned long long>(frames),
              static_cast<double>(Now() - start) / 1e9);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
