// sdl_display.h: the game's window and DXDraw1 on SDL2: the back surface, presentation paced
// by the display, resizing and restoring.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/display.h"
#include "media/sdl/sdl_pacing.h"
#include "media/sdl/sdl_present.h"
#include "media/shown_picture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace tamsor::sdl {

class X11Image;
class X11SharedImage;

// The back surface follows the window's client size up to this many pixels a side (a
// maximised window on a 4K screen); beyond it the window is black anyway (the game draws in
// its 800 x 600 corner), and a 32767-pixel X window must not cost gigabytes: at this size
// the surface is 64 MB.
inline constexpr int kMaxSurfaceSide = 4096;
// A GL drawable costs the window's whole size, several times over with a software
// rasterizer, whatever is drawn into it. A window larger than this many pixels, or wider or
// taller than kMaxSurfaceSide, is presented through the window surface instead, which paints
// only the part that can be seen.
inline constexpr std::int64_t kMaxRendererArea = std::int64_t{4096} * 4096;

// Makes the game's window, hidden: titled with the game's name, client area the game's screen
// (800 x 600), centred on the screen (PlaceWindow), resizable. Returns null when SDL cannot
// make it (SDL_GetError says why).
SDL_Window* CreateGameWindow();

// A window's corner and size, or an area of the screen.
struct WindowPlace {
  int x;
  int y;
  int w;
  int h;
};
// Where a window of `width` x `height` opens: centred in the screen's `usable` area (without
// panels), but with its corner never outside it; SDL's centring when the area is unknown.
WindowPlace PlaceWindow(const std::optional<WindowPlace>& usable, int width, int height);
// The first display's usable area, as SDL reports it.
std::optional<WindowPlace> ReadUsableBounds();

// The facts the presenting path is chosen from, read from this process's environment.
PresentFacts ReadPresentFacts();

class SdlDisplay : public media::Display {
 public:
  // `window` may be null (it could not be made); the display then never runs. Until it
  // starts, the back surface is a black 800 x 600 that is never shown.
  explicit SdlDisplay(SDL_Window* window);
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // The first showing of the window starts the display: the presenting path is chosen (see
  // ChoosePresentPath), a black back surface of the client size is made, the image lists
  // are prepared and the window turns black. Only the first call does anything, whether it
  // worked or not. Returns the message for the error box when the display cannot start (""
  // when it runs); SDL's reason is in Reason().
  std::string Start();
  const std::string& Reason() const { return reason_; }
  // The path in use and why it was chosen (valid once started).
  PresentPath Path() const { return path_; }
  const std::string& PathReason() const { return pathReason_; }

  media::Surface& BackSurface() override { return surface_; }
  // While held, PresentFrame does nothing at all (no picture, no pacing): a replay shown
  // faster than played runs several frames and shows only the last.
  void HoldPresents(bool hold) { holdPresents_ = hold; }
  bool Running() const override { return running_; }

  // The client area changed size: a new black back surface of that size, and its texture.
  // In full screen the surface stays 800 x 600 (kept as it is when it already was).
  void Resize(int width, int height);
  // F11 or Alt+Enter: full screen at the desktop's resolution (the display mode is never
  // changed), or back to the window as it was. In full screen the 800 x 600 picture is
  // scaled to the largest size that fits with its aspect kept, centred, black around it.
  void ToggleFullScreen();
  bool FullScreen() const { return fullScreen_; }
  // True while the window's picture goes through X shared memory of the game's own.
  bool OnSharedImage() const { return sharedImage_ != nullptr; }
  // True while the back surface's pixels are that shared memory itself: the server takes the
  // changed parts from it without a copy.
  bool BackInSharedImage() const;
  // With the back surface in the shared memory, the server may still be taking the last
  // frame's parts from it: writing waits for that.
  void BeforeWrites() override;
  // Where the picture is in the window: unscaled at the origin in a window, FitPicture in
  // full screen.
  Viewport PictureViewport() const;
  // A cursor position in window coordinates turned into the game's own: unchanged in a
  // window; in full screen scaled back from the viewport (outside the picture it falls
  // outside 0..799 / 0..599).
  void WindowToGame(int& x, int& y) const;
  // The window was uncovered or restored: shows the whole back surface again at once,
  // without pacing.
  void Repaint();
  // SDL lost the renderer's textures (`deviceLost` false) or the whole renderer (true):
  // both are made again, the back surface turns black and the image lists are prepared
  // again. When that fails, presents try again and show nothing meanwhile.
  void Restore(bool deviceLost);

  // The renderer while the accelerated path presents, else null.
  SDL_Renderer* Renderer() const { return renderer_; }

 protected:
  // PresentFrame copies the back surface, unscaled, to the window's top-left corner (black
  // beyond it) and shows it once per display refresh: only the rectangle that changed since
  // the picture last shown, and nothing at all (the frame paced by the clock) when nothing
  // did. Never fails; does nothing but keep the frame rate while the display is not running
  // or cannot be restored.
  void Present() override;

 private:
  bool UseRenderer() const;
  bool MakeRenderer();
  void DropRenderer();
  bool MakeTexture();
  bool TryRestore();
  void ResetSurface(int width, int height);
  bool ReadyToShow();
  // Each returns true when something went to the screen.
  bool Show();
  bool ShowWithRenderer();
  bool ShowOnWindowSurface();
  // The window's picture goes to `surface` now (null: one of the game's own X images), of which
  // `part` can be seen; when either is not what the last showing went to, all of it is shown.
  void ShowingOn(const SDL_Surface* surface, const PixelRect& part);
  // The window in shared memory of the game's own, where X11 gives it and the picture is the
  // window's size; else null (then SDL's window surface).
  X11SharedImage* SharedImage();
  bool ShowOnSharedImage(const PixelRect& part);
  // The back surface's pixels moved into the shared image's memory, or back to the heap before
  // the image goes.
  void MovePixelsIn();
  void MovePixelsOut();
  // The parts of the back surface to show now: all of it when paintAll_ asks, else what
  // changed since the last showing (possibly nothing).
  const std::vector<media::Rect>& TakeChanges();
  void CountShown(const PixelRect& r);
  void LogShown(std::uint64_t now);
  void StretchOnto(SDL_Surface* screen, const Viewport& viewport);
  void WaitForDeadline();

  SDL_Window* window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  // The shared image's memory as lent to the back surface: made before it, gone after it.
  media::PixelLoan loan_;
  media::Surface surface_;
  FramePacer pacer_;
  std::string reason_;
  PresentPath path_ = PresentPath::kSoftware;
  std::string pathReason_;
  // The picture as last shown, which tells the part of the next one that changed.
  media::ShownPicture shown_;
  // With TAMSOR_PRESENT_LOG: the bytes shown and the frames, told on the error stream once a
  // second (the presenting benchmark reads them).
  bool logShown_ = false;
  std::uint64_t shownBytes_ = 0;
  std::uint64_t shownFrames_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t logSince_ = 0;
  // The window surface as last painted, and the part of it that can be seen: when either
  // changes (or the window is uncovered), the whole visible part is painted again.
  const SDL_Surface* shownSurface_ = nullptr;
  PixelRect shownPart_;
  bool paintAll_ = true;
  bool fullScreen_ = false;
  // The client size before full screen, given back when it ends; pending from leaving full
  // screen until the window has that size again.
  int windowedWidth_ = 0;
  int windowedHeight_ = 0;
  bool windowedPending_ = false;
  bool toldNoFullScreen_ = false;
  // The back surface as an SDL surface, for scaling it onto the window surface.
  SDL_Surface* backWrap_ = nullptr;
  // For a window too large for SDL's window surface (X11 only); made on first need.
  std::unique_ptr<X11Image> x11Image_;
  // The window's picture in shared memory of the game's own (X11); made again for a new size,
  // never tried again once it could not be had.
  std::unique_ptr<X11SharedImage> sharedImage_;
  bool noSharedImage_ = false;
  bool startedOnce_ = false;
  bool running_ = false;
  bool restorePending_ = false;
  bool deviceLost_ = false;
  bool holdPresents_ = false;
};

}  // namespace tamsor::sdl
