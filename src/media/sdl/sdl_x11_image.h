// sdl_x11_image.h: the last resort of the software path on X11: the visible part of a window
// too large for SDL's window surface, put straight into the X window.
#pragma once

#include <cstdint>
#include <memory>

#include "media/sdl/sdl_present.h"

struct SDL_Window;

namespace tamsor::sdl {

// SDL 2's window surface takes height x pitch bytes in an int: a window of 2 GB or more
// (32767 x 32767 is 4 GB) gets none, and asking for one overflows inside SDL.
bool WindowSurfaceFits(int width, int height);

// An X image of the window's visible part, put with XPutImage. Made only for X11 windows of
// a plain 24-bit true-colour visual; otherwise Ready() is false and Put() does nothing.
class X11Image {
 public:
  explicit X11Image(SDL_Window* window);
  ~X11Image();
  X11Image(const X11Image&) = delete;
  X11Image& operator=(const X11Image&) = delete;

  bool Ready() const { return state_ != nullptr; }
  // Puts `put`, a rectangle inside `part` (the window's visible part, window coordinates):
  // the picture's pixels (0x00RRGGBB, `pictureW` x `pictureH`, rows `pitch` pixels apart)
  // where it covers it, black elsewhere. The image is the visible part's size, made again
  // only when that changes.
  void Put(const PixelRect& part, const PixelRect& put, const std::uint32_t* picture, int pictureW,
           int pictureH, int pitch);

 private:
  void DropImage();

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tamsor::sdl
