// sdl_display.cpp: the window, the back surface and its presentation, on an SDL renderer or
// on SDL's window surface.
#include "media/sdl/sdl_display.h"

#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <thread>

#include "media/sdl/sdl_clock.h"
#include "media/sdl/sdl_x11_image.h"
#include "media/sdl/sdl_x11_shm.h"
#include "media/sdl/sdl_x11_window.h"

namespace tamsor::sdl {

namespace {

int SurfaceSide(int clientSide) { return std::clamp(clientSide, 1, kMaxSurfaceSide); }

int DisplayRefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode{};
  int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// A GPU render node this process may open: where Mesa and the vendors' drivers rasterize
// on the GPU. Without one, GL on this machine is a rasterizer on the CPU.
bool HaveRenderNode() {
  DIR* dri = opendir("/dev/dri");
  if (dri == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(dri)) {
    if (std::strncmp(entry->d_name, "renderD", 7) != 0) continue;
    const std::string path = std::string("/dev/dri/") + entry->d_name;
    if (access(path.c_str(), R_OK | W_OK) == 0) {
      found = true;
      break;
    }
  }
  closedir(dri);
  return found;
}

// The renderer's own name, and for GL the GL_RENDERER string, which names the rasterizer.
std::string RendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return "";
  std::string name = info.name;
  if (name.rfind("opengl", 0) == 0) {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl = glGetString != nullptr ? glGetString(kGlRenderer) : nullptr;
    if (gl != nullptr) name += std::string(" (") + reinterpret_cast<const char*>(gl) + ")";
  }
  return name;
}

// The bounding box of every screen, in desktop coordinates.
PixelRect DesktopBounds() {
  PixelRect box;
  bool any = false;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0) continue;
    const PixelRect b{r.x, r.y, r.x + r.w, r.y + r.h};
    box = any ? PixelRect{std::min(box.left, b.left), std::min(box.top, b.top),
                          std::max(box.right, b.right), std::max(box.bottom, b.bottom)}
              : b;
    any = true;
  }
  return box;
}

SDL_Rect ToSdl(const PixelRect& r) { return SDL_Rect{r.left, r.top, r.Width(), r.Height()}; }
PixelRect ToPixels(const media::Rect& r) { return PixelRect{r.left, r.top, r.right, r.bottom}; }

using Regions = std::array<PixelRect, media::ShownPicture::kMaxRects>;

// The changed rectangles cut to `within`, the empty ones left out; returns how many.
std::size_t ClipChanges(const std::vector<media::Rect>& changed, const PixelRect& within,
                        Regions& regions) {
  std::size_t count = 0;
  for (const media::Rect& r : changed) {
    const PixelRect region = Intersect(within, ToPixels(r));
    if (!region.Empty() && count < regions.size()) regions[count++] = region;
  }
  return count;
}

}  // namespace

SDL_Window* CreateGameWindow() {
  // Made hidden so the input and the display can hold it from the start; the main block
  // shows it after FormCreate, and that first showing starts the display.
  const WindowPlace place =
      PlaceWindow(ReadUsableBounds(), media::kScreenWidth, media::kScreenHeight);
  return SDL_CreateWindow(media::kGameTitle, place.x, place.y, media::kScreenWidth,
                          media::kScreenHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
}

WindowPlace PlaceWindow(const std::optional<WindowPlace>& usable, int width, int height) {
  if (!usable) return WindowPlace{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, 0};
  // Centred, but never left of or above the usable area: on a screen smaller than the window
  // its corner (and so its title bar) stays on the screen, where the player can reach it.
  return WindowPlace{usable->x + std::max(0, (usable->w - width) / 2),
                     usable->y + std::max(0, (usable->h - height) / 2), width, height};
}

std::optional<WindowPlace> ReadUsableBounds() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
    return std::nullopt;
  }
  return WindowPlace{bounds.x, bounds.y, bounds.w, bounds.h};
}

PresentFacts ReadPresentFacts() {
  PresentFacts facts;
  const char* forced = std::getenv("TAMSOR_PRESENT");
  if (forced != nullptr) facts.forced = forced;
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* display = std::getenv("DISPLAY");
  if (driver != nullptr && std::strcmp(driver, "x11") == 0 && display != nullptr) {
    facts.xDisplay = display;
  }
  facts.renderNode = HaveRenderNode();
  return facts;
}

SdlDisplay::SdlDisplay(SDL_Window* window) : window_(window), pacer_(1000000000u, 0) {
  surface_.Reset(media::kScreenWidth, media::kScreenHeight);
}

SdlDisplay::~SdlDisplay() {
  // The pixels let go of the shared memory before it goes; nothing reads them any more, so
  // they are dropped rather than moved out.
  media::PixelVector().swap(surface_.pixels);
  DropRenderer();
  if (backWrap_ != nullptr) SDL_FreeSurface(backWrap_);
}

std::string SdlDisplay::Start() {
  if (startedOnce_) return "";
  startedOnce_ = true;
  if (window_ == nullptr) {
    reason_ = SDL_GetError();
    return "Window cannot be made";
  }
  // The window surface is this game's software path: SDL's own copy of it through a GL
  // texture would bring back the cost the path avoids.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  const PresentFacts facts = ReadPresentFacts();
  const PresentChoice choice = ChoosePresentPath(facts);
  path_ = choice.path;
  pathReason_ = choice.reason;
  SDL_GetWindowSize(window_, &clientWidth_, &clientHeight_);
  ResetSurface(clientWidth_, clientHeight_);
  if (path_ == PresentPath::kAccelerated && MakeRenderer()) {
    const std::string name = RendererName(renderer_);
    if (facts.forced != "accelerated" && SoftwareRasterizer(name)) {
      // The GPU node did not give this display a GPU (a virtual X server, say).
      DropRenderer();
      path_ = PresentPath::kSoftware;
      pathReason_ = "the renderer is " + name;
    } else {
      pathReason_ += ": " + name;
    }
  }
  if (path_ == PresentPath::kSoftware && SDL_GetWindowSurface(window_) == nullptr) {
    // No window surface on this video driver: the renderer it is.
    pathReason_ += std::string("; no window surface (") + SDL_GetError() + ")";
    path_ = PresentPath::kAccelerated;
  }
  if (UseRenderer() && renderer_ == nullptr && !MakeRenderer()) {
    reason_ = SDL_GetError();
    return "Primary Surface cannot be made";
  }
  pacer_ = FramePacer(1000000000u, DisplayRefreshRate(window_));
  if (UseRenderer() && !MakeTexture()) {
    reason_ = SDL_GetError();
    DropRenderer();
    return "Surface cannot be made";
  }
  logShown_ = std::getenv("TAMSOR_PRESENT_LOG") != nullptr;
  if (logShown_) {
    std::cerr << "presenting: " << (path_ == PresentPath::kAccelerated ? "accelerated" : "software")
              << " (" << pathReason_ << ")" << std::endl;
  }
  running_ = true;
  PrepareLists(true);
  // The client area turns black on screen as soon as the display runs.
  Show();
  return "";
}

bool SdlDisplay::UseRenderer() const {
  // A side past the surface's cap is past what GL drawables are sure to take as well.
  return path_ == PresentPath::kAccelerated && clientWidth_ <= kMaxSurfaceSide &&
         clientHeight_ <= kMaxSurfaceSide &&
         std::int64_t{clientWidth_} * clientHeight_ <= kMaxRendererArea;
}

bool SdlDisplay::MakeRenderer() {
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  // Like a back surface that does not fit in video memory: once more, in software.
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr;
}

void SdlDisplay::DropRenderer() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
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
  // Only full screen scales it.
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  // The surface's top byte is always 0: copy, never blend.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  textureWidth_ = width;
  textureHeight_ = height;
  // A new texture holds nothing yet.
  paintAll_ = true;
  return true;
}

void SdlDisplay::ResetSurface(int width, int height) {
  // A fresh vector, not the old one refilled: a surface made small again gives its memory
  // back instead of keeping a huge window's worth.
  if (backWrap_ != nullptr) SDL_FreeSurface(backWrap_);
  backWrap_ = nullptr;
  media::PixelVector().swap(surface_.pixels);
  surface_.Reset(SurfaceSide(width), SurfaceSide(height));
  paintAll_ = true;
}

bool SdlDisplay::ReadyToShow() {
  if (!running_ || (restorePending_ && !TryRestore())) return false;
  if (!UseRenderer()) return true;
  if (renderer_ == nullptr && !MakeRenderer()) return false;
  return texture_ != nullptr || MakeTexture();
}

bool SdlDisplay::Show() { return UseRenderer() ? ShowWithRenderer() : ShowOnWindowSurface(); }

const std::vector<media::Rect>& SdlDisplay::TakeChanges() {
  if (paintAll_) shown_.ShowAllNext();
  paintAll_ = false;
  return shown_.Take(surface_);
}

void SdlDisplay::CountShown(const PixelRect& r) {
  shownBytes_ += static_cast<std::uint64_t>(r.Width()) * r.Height() * sizeof(std::uint32_t);
}

Viewport SdlDisplay::PictureViewport() const {
  if (fullScreen_) return FitPicture(clientWidth_, clientHeight_, surface_.width, surface_.height);
  return Viewport{0, 0, surface_.width, surface_.height};
}

void SdlDisplay::WindowToGame(int& x, int& y) const {
  if (!fullScreen_) return;
  const int wx = x;
  const int wy = y;
  WindowToPicture(PictureViewport(), surface_.width, surface_.height, wx, wy, x, y);
}

void SdlDisplay::ToggleFullScreen() {
  if (window_ == nullptr) return;
  const bool full = !fullScreen_;
  if (full && !CanFillScreen(window_)) {
    // SDL would say the window fills the screen while it stays as it is, and the picture
    // would be scaled for a screen it is not on.
    if (!toldNoFullScreen_) {
      std::cerr << "Full screen needs a window manager that offers it; the game stays in its "
                   "window."
                << std::endl;
      toldNoFullScreen_ = true;
    }
    return;
  }
  // The size to come back to is the window's own. While the way back from full screen is
  // still under way, the size changes that arrive are late ones of the full screen: the size
  // asked for then stands.
  if (full && !windowedPending_) {
    windowedWidth_ = clientWidth_;
    windowedHeight_ = clientHeight_;
  }
  // The desktop's own resolution: the display mode is never changed.
  if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullScreen_ = full;
  windowedPending_ = !full && windowedWidth_ > 0 && windowedHeight_ > 0;
  paintAll_ = true;
  if (full) {
    // The surface is 800 x 600 from now on; the desktop's size may come later, as a size
    // change.
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    clientWidth_ = -1;
    Resize(w, h);
  } else if (windowedWidth_ > 0 && windowedHeight_ > 0) {
    // The window as it was; its size change brings the surface back to the client's size.
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  }
}

bool SdlDisplay::ShowWithRenderer() {
  // The texture keeps what it was given: only the changed parts go up to it. What is drawn
  // from it is the whole picture all the same (a frame of the renderer starts from nothing).
  const PixelRect texture{0, 0, textureWidth_, textureHeight_};
  bool any = false;
  for (const media::Rect& r : TakeChanges()) {
    const PixelRect changed = Intersect(ToPixels(r), texture);
    if (changed.Empty()) continue;
    const SDL_Rect up = ToSdl(changed);
    SDL_UpdateTexture(texture_, &up, surface_.Row(changed.top) + changed.left,
                      surface_.width * static_cast<int>(sizeof(std::uint32_t)));
    CountShown(changed);
    any = true;
  }
  if (!any) return false;
  const SDL_Rect part{0, 0, textureWidth_, textureHeight_};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // In a window unscaled, at the client area's origin: the surface has the client's size,
  // and a window larger than the largest texture stays black beyond it. In full screen
  // scaled into the viewport.
  const Viewport v = PictureViewport();
  const SDL_Rect to = fullScreen_ ? SDL_Rect{v.x, v.y, v.w, v.h} : part;
  SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  SDL_RenderPresent(renderer_);
  return true;
}

bool SdlDisplay::ShowOnWindowSurface() {
  // SDL makes the window surface again after a resize; on X11 it is shared memory that the
  // server reads straight from. Only the part of the window that can be on a screen is ever
  // written, so a window 32767 pixels a side costs no more memory than a screen.
  int wx = 0;
  int wy = 0;
  SDL_GetWindowPosition(window_, &wx, &wy);
  PixelRect desktop = DesktopBounds();
  if (desktop.Empty()) desktop = PixelRect{wx, wy, wx + clientWidth_, wy + clientHeight_};
  if (!WindowSurfaceFits(clientWidth_, clientHeight_)) {
    // Too large for SDL's window surface: the visible part straight into the X window.
    if (!x11Image_) {
      x11Image_ = std::make_unique<X11Image>(window_);
      paintAll_ = true;
    }
    const PixelRect part =
        VisiblePart(wx, wy, clientWidth_, clientHeight_, desktop, kMaxSurfaceSide);
    ShowingOn(nullptr, part);
    if (part.Empty() || !x11Image_->Ready()) return false;
    const bool all = paintAll_;
    const std::vector<media::Rect>& changed = TakeChanges();
    if (all) {
      // All of the visible part, black beyond the surface.
      x11Image_->Put(part, part, surface_.pixels.data(), surface_.width, surface_.height,
                     surface_.width);
      CountShown(part);
      return true;
    }
    bool any = false;
    for (const media::Rect& r : changed) {
      const PixelRect put = Intersect(part, ToPixels(r));
      if (put.Empty()) continue;
      x11Image_->Put(part, put, surface_.pixels.data(), surface_.width, surface_.height,
                     surface_.width);
      CountShown(put);
      any = true;
    }
    return any;
  }
  if (!fullScreen_ && SharedImage() != nullptr) {
    return ShowOnSharedImage(
        VisiblePart(wx, wy, clientWidth_, clientHeight_, desktop, kMaxSurfaceSide));
  }
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (screen == nullptr) return false;
  const PixelRect part = VisiblePart(wx, wy, screen->w, screen->h, desktop, kMaxSurfaceSide);
  ShowingOn(screen, part);
  if (part.Empty()) return false;
  const bool all = paintAll_;
  const std::vector<media::Rect>& changed = TakeChanges();
  if (changed.empty()) return false;
  const Viewport v = PictureViewport();
  const PixelRect viewport{v.x, v.y, v.x + v.w, v.y + v.h};
  const PixelRect picture = Intersect(part, viewport);
  // The parts of the window to paint: scaled, a changed pixel reaches its neighbours, so full
  // screen shows the whole picture again when any of it changed; in a window the picture is
  // the surface as it is, and only the parts that changed are painted.
  Regions regions{};
  std::size_t count = 0;
  if (fullScreen_) {
    if (!picture.Empty()) regions[count++] = picture;
  } else {
    count = ClipChanges(changed, picture, regions);
  }
  if (!all && count == 0) return false;
  if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) {
    // Not shown after all: the next showing is a whole one.
    paintAll_ = true;
    return false;
  }
  if (all) {
    // Black beyond the picture; the picture goes over it below.
    const SDL_Rect all = ToSdl(part);
    SDL_FillRect(screen, &all, SDL_MapRGB(screen->format, 0, 0, 0));
  }
  if (fullScreen_) {
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    StretchOnto(screen, v);
  } else {
    const int pitch = surface_.width * static_cast<int>(sizeof(std::uint32_t));
    for (std::size_t i = 0; i < count; ++i) {
      const PixelRect& region = regions[i];
      const std::uint32_t* from = surface_.Row(region.top) + region.left;
      auto* to = static_cast<std::uint8_t*>(screen->pixels) +
                 static_cast<std::size_t>(region.top) * screen->pitch +
                 static_cast<std::size_t>(region.left) * screen->format->BytesPerPixel;
      SDL_ConvertPixels(region.Width(), region.Height(), SDL_PIXELFORMAT_RGB888, from, pitch,
                        screen->format->format, to, screen->pitch);
    }
  }
  if (!fullScreen_ && SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  if (all) {
    // The whole visible part, black and picture alike.
    regions[0] = part;
    count = 1;
  }
  std::array<SDL_Rect, media::ShownPicture::kMaxRects> updates{};
  for (std::size_t i = 0; i < count; ++i) {
    updates[i] = ToSdl(regions[i]);
    CountShown(regions[i]);
  }
  SDL_UpdateWindowSurfaceRects(window_, updates.data(), static_cast<int>(count));
  return true;
}

void SdlDisplay::ShowingOn(const SDL_Surface* surface, const PixelRect& part) {
  if (surface != shownSurface_ || part != shownPart_) paintAll_ = true;
  shownSurface_ = surface;
  shownPart_ = part;
}

X11SharedImage* SdlDisplay::SharedImage() {
  // In a window the picture is the client area as it is; a client larger than the surface
  // can be (black beyond it) goes through SDL's window surface.
  if (noSharedImage_ || surface_.width != clientWidth_ || surface_.height != clientHeight_ ||
      std::int64_t{clientWidth_} * clientHeight_ > X11SharedImage::kMostPixels) {
    return nullptr;
  }
  if (sharedImage_ && sharedImage_->Width() == clientWidth_ &&
      sharedImage_->Height() == clientHeight_) {
    MovePixelsIn();
    return sharedImage_.get();
  }
  // The old one goes first: one window's worth of shared memory at a time.
  MovePixelsOut();
  sharedImage_.reset();
  auto made = std::make_unique<X11SharedImage>(window_, clientWidth_, clientHeight_);
  if (!made->Ready()) {
    // Not X11, a display elsewhere, no MIT-SHM: SDL's window surface from now on.
    noSharedImage_ = true;
    return nullptr;
  }
  if (logShown_) std::cerr << "presenting: X shared memory of the game's own" << std::endl;
  sharedImage_ = std::move(made);
  MovePixelsIn();
  // The new memory holds nothing yet.
  paintAll_ = true;
  return sharedImage_.get();
}

bool SdlDisplay::BackInSharedImage() const {
  return sharedImage_ != nullptr && surface_.pixels.data() == sharedImage_->Memory();
}

void SdlDisplay::MovePixelsIn() {
  std::uint32_t* memory = sharedImage_->Memory();
  if (memory == nullptr || surface_.pixels.data() == memory) return;
  sharedImage_->WaitTaken();
  loan_ = media::PixelLoan{
      memory, static_cast<std::size_t>(sharedImage_->Width()) * sharedImage_->Height(), false};
  media::PixelVector moved{media::PixelAllocator<std::uint32_t>(&loan_)};
  moved.assign(surface_.pixels.begin(), surface_.pixels.end());
  surface_.pixels.swap(moved);
}

void SdlDisplay::MovePixelsOut() {
  if (!BackInSharedImage()) return;
  // The server lets go of the memory's pixels before they are read for the copy.
  sharedImage_->WaitTaken();
  media::PixelVector moved(surface_.pixels.begin(), surface_.pixels.end());
  surface_.pixels.swap(moved);
  // The loan's allocator went with the swap: the memory is free again.
}

void SdlDisplay::BeforeWrites() {
  if (BackInSharedImage()) sharedImage_->WaitTaken();
}

bool SdlDisplay::ShowOnSharedImage(const PixelRect& part) {
  // Whatever SDL's window surface showed, the window is this image's from now on.
  ShowingOn(nullptr, part);
  if (part.Empty()) return false;
  const bool all = paintAll_;
  const std::vector<media::Rect>& changed = TakeChanges();
  Regions regions{};
  std::size_t count = 0;
  if (all) {
    regions[count++] = part;
  } else {
    count = ClipChanges(changed, part, regions);
  }
  if (count == 0) return false;
  sharedImage_->Put(regions.data(), count, surface_.pixels.data(), surface_.width);
  for (std::size_t i = 0; i < count; ++i) CountShown(regions[i]);
  return true;
}

void SdlDisplay::StretchOnto(SDL_Surface* screen, const Viewport& viewport) {
  if (backWrap_ == nullptr) {
    // Made once per surface, not per frame.
    backWrap_ = SDL_CreateRGBSurfaceWithFormatFrom(
        surface_.pixels.data(), surface_.width, surface_.height, 32,
        surface_.width * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_RGB888);
    if (backWrap_ == nullptr) return;
    SDL_SetSurfaceBlendMode(backWrap_, SDL_BLENDMODE_NONE);
  }
  SDL_Rect to{viewport.x, viewport.y, viewport.w, viewport.h};
  if (screen->format->format == SDL_PIXELFORMAT_RGB888) {
    SDL_SoftStretchLinear(backWrap_, nullptr, screen, &to);
  } else {
    SDL_BlitScaled(backWrap_, nullptr, screen, &to);
  }
}

void SdlDisplay::Present() {
  if (holdPresents_) return;
  if (!ReadyToShow()) {
    // Nothing to show, but frames keep their rate.
    WaitForDeadline();
    return;
  }
  // A hidden or minimised window may present without waiting for anything.
  const bool hidden =
      (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
  const std::uint64_t before = MonotonicNanoseconds();
  const bool shown = Show();
  const std::uint64_t after = MonotonicNanoseconds();
  ++frames_;
  if (shown) ++shownFrames_;
  if (logShown_) LogShown(after);
  if (!shown) {
    // Nothing changed, nothing presented: no blank to wait for, the clock keeps the rate.
    WaitForDeadline();
    return;
  }
  if (!hidden) pacer_.RecordPresent(after - before);
  // While deciding, presents are paced too: if they do wait for the blank, the deadline
  // has passed by the time they return and the wait is nil.
  if (pacer_.Deciding() || pacer_.SelfPaced() || hidden) {
    WaitForDeadline();
  } else {
    pacer_.WaitedAt(after);
  }
}

void SdlDisplay::LogShown(std::uint64_t now) {
  if (logSince_ == 0) logSince_ = now;
  if (now - logSince_ < 1000000000u) return;
  std::cerr << "shown: " << shownBytes_ << " bytes, " << shownFrames_ << " of " << frames_
            << " frames in " << static_cast<double>(now - logSince_) / 1e9 << " s" << std::endl;
  shownBytes_ = 0;
  shownFrames_ = 0;
  frames_ = 0;
  logSince_ = now;
}

void SdlDisplay::WaitForDeadline() {
  const std::uint64_t deadline = pacer_.NextDeadline(MonotonicNanoseconds());
  SleepUntil(deadline);
}

void SdlDisplay::Resize(int width, int height) {
  if (!running_) return;
  // The window manager may take the window in or out of full screen by itself.
  fullScreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  // The window is back at the size it had before full screen: the way back is over.
  if (windowedPending_ && !fullScreen_ && width == windowedWidth_ && height == windowedHeight_) {
    windowedPending_ = false;
  }
  if (width == clientWidth_ && height == clientHeight_) return;
  const bool hadRenderer = UseRenderer() && renderer_ != nullptr;
  clientWidth_ = width;
  clientHeight_ = height;
  paintAll_ = true;
  // Made again on need, for the window as it is then.
  x11Image_.reset();
  // In a window the surface has the client's size; full screen shows the game's own
  // 800 x 600. A surface whose size does not change keeps its picture (into full screen
  // and out of it, the picture stays on).
  const int surfaceW = fullScreen_ ? media::kScreenWidth : SurfaceSide(width);
  const int surfaceH = fullScreen_ ? media::kScreenHeight : SurfaceSide(height);
  const bool newSurface = surfaceW != surface_.width || surfaceH != surface_.height;
  if (newSurface) ResetSurface(surfaceW, surfaceH);
  if (hadRenderer && !UseRenderer()) {
    // Too large for a GL drawable: the window surface until the window is small again.
    DropRenderer();
    return;
  }
  // A renderer or texture that cannot be made now is tried again at the next present.
  if (UseRenderer() && (renderer_ != nullptr || MakeRenderer()) && (newSurface || !hadRenderer)) {
    MakeTexture();
  }
}

void SdlDisplay::Repaint() {
  if (!running_ || restorePending_ || (UseRenderer() && texture_ == nullptr)) return;
  // Nothing keeps the window's pixels: all of it again.
  paintAll_ = true;
  Show();
}

void SdlDisplay::Restore(bool deviceLost) {
  if (!running_) return;
  restorePending_ = true;
  deviceLost_ = deviceLost_ || deviceLost;
  TryRestore();
}

bool SdlDisplay::TryRestore() {
  if (UseRenderer()) {
    if (texture_ != nullptr) {
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
    }
    if (deviceLost_ && renderer_ != nullptr) DropRenderer();
    if (renderer_ == nullptr && !MakeRenderer()) return false;
    if (!MakeTexture()) return false;
  } else if (WindowSurfaceFits(clientWidth_, clientHeight_) &&
             SDL_GetWindowSurface(window_) == nullptr) {
    return false;
  }
  deviceLost_ = false;
  // Restored: black until the screens draw again, and the lists prepared once more.
  BeforeWrites();
  std::fill(surface_.pixels.begin(), surface_.pixels.end(), 0u);
  paintAll_ = true;
  PrepareLists(true);
  restorePending_ = false;
  return true;
}

}  // namespace tamsor::sdl
