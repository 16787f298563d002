// sdl_display.cpp: the window, the back surface and its presentation on an SDL renderer.
#include "media/sdl/sdl_display.h"

#include <SDL.h>

#include <algorithm>

namespace tamsor::sdl {

namespace {

int SurfaceSide(int clientSide) { return std::clamp(clientSide, 1, kMaxSurfaceSide); }

int DisplayRefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode{};
  int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
  return mode.refresh_rate;
}

}  // namespace

SDL_Window* CreateGameWindow() {
  // Made hidden so the input and the display can hold it from the start; the main block
  // shows it after FormCreate, and that first showing starts the display.
  return SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                          kClientWidth, kClientHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
}

SdlDisplay::SdlDisplay(SDL_Window* window)
    : window_(window), pacer_(SDL_GetPerformanceFrequency(), 0) {
  surface_.Reset(kClientWidth, kClientHeight);
}

SdlDisplay::~SdlDisplay() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
}

std::string SdlDisplay::Start() {
  if (startedOnce_) return "";
  startedOnce_ = true;
  if (window_ == nullptr) {
    reason_ = SDL_GetError();
    return "Window cannot be made";
  }
  if (!MakeRenderer()) {
    reason_ = SDL_GetError();
    return "Primary Surface cannot be made";
  }
  pacer_ = FramePacer(SDL_GetPerformanceFrequency(), DisplayRefreshRate(window_));
  SDL_GetWindowSize(window_, &clientWidth_, &clientHeight_);
  surface_.Reset(SurfaceSide(clientWidth_), SurfaceSide(clientHeight_));
  if (!MakeTexture()) {
    reason_ = SDL_GetError();
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return "Surface cannot be made";
  }
  running_ = true;
  PrepareLists(true);
  // The client area turns black on screen as soon as the display runs.
  Show();
  return "";
}

bool SdlDisplay::MakeRenderer() {
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  // Like a back surface that does not fit in video memory: once more, in software.
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr;
}

bool SdlDisplay::MakeTexture() {
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (renderer_ == nullptr) return false;
  // A window wider than the renderer's largest texture shows the surface's top-left part,
  // which holds all the game draws; the rest is black either way.
  int width = surface_.width;
  int height = surface_.height;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    if (info.max_texture_width > 0) width = std::min(width, info.max_texture_width);
    if (info.max_texture_height > 0) height = std::min(height, info.max_texture_height);
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (texture_ == nullptr) return false;
  // The surface's top byte is always 0: copy, never blend.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  textureWidth_ = width;
  textureHeight_ = height;
  return true;
}

void SdlDisplay::Show() {
  const SDL_Rect part{0, 0, textureWidth_, textureHeight_};
  SDL_UpdateTexture(texture_, &part, surface_.pixels.data(),
                    surface_.width * static_cast<int>(sizeof(std::uint32_t)));
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // Unscaled, at the client area's origin: the surface has the client's size, and a window
  // larger than the largest texture stays black beyond it.
  SDL_RenderCopy(renderer_, texture_, nullptr, &part);
  SDL_RenderPresent(renderer_);
}

void SdlDisplay::PresentFrame() {
  if (!running_ || (restorePending_ && !TryRestore()) ||
      (texture_ == nullptr && !MakeTexture())) {
    // Nothing to show, but frames keep their rate.
    WaitForDeadline();
    return;
  }
  // A hidden or minimised window may present without waiting for anything.
  const bool hidden =
      (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
  const std::uint64_t before = SDL_GetPerformanceCounter();
  Show();
  const std::uint64_t after = SDL_GetPerformanceCounter();
  if (!hidden) pacer_.RecordPresent(after - before);
  // While deciding, presents are paced too: if they do wait for the blank, the deadline
  // has passed by the time they return and the wait is nil.
  if (pacer_.Deciding() || pacer_.SelfPaced() || hidden) WaitForDeadline();
}

void SdlDisplay::WaitForDeadline() {
  const std::uint64_t freq = pacer_.TicksPerSecond();
  const std::uint64_t deadline = pacer_.NextDeadline(SDL_GetPerformanceCounter());
  // Sleep to 1.5 ms before the deadline (SDL_Delay overshoots by a few tenths of a
  // millisecond, now and then by several), then spin on the counter for the rest.
  const std::uint64_t margin = freq * 3 / 2000;
  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (deadline > now + margin) {
    const std::uint64_t ms = (deadline - now - margin) * 1000 / freq;
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
  }
  while (SDL_GetPerformanceCounter() < deadline) {
  }
}

void SdlDisplay::Resize(int width, int height) {
  if (!running_ || (width == clientWidth_ && height == clientHeight_)) return;
  clientWidth_ = width;
  clientHeight_ = height;
  surface_.Reset(SurfaceSide(width), SurfaceSide(height));
  // A texture that cannot be made now is tried again at the next present.
  MakeTexture();
}

void SdlDisplay::Repaint() {
  if (!running_ || restorePending_ || texture_ == nullptr) return;
  Show();
}

void SdlDisplay::Restore(bool deviceLost) {
  if (!running_) return;
  restorePending_ = true;
  deviceLost_ = deviceLost_ || deviceLost;
  TryRestore();
}

bool SdlDisplay::TryRestore() {
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (deviceLost_ && renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr && !MakeRenderer()) return false;
  deviceLost_ = false;
  if (!MakeTexture()) return false;
  // Restored: black until the screens draw again, and the lists prepared once more.
  std::fill(surface_.pixels.begin(), surface_.pixels.end(), 0u);
  PrepareLists(true);
  restorePending_ = false;
  return true;
}

}  // namespace tamsor::sdl
