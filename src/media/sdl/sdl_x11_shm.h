// sdl_x11_shm.h: the software path's usual way onto an X11 window: the picture's changed parts
// put from shared memory through an X connection of the game's own.
//
// SDL's window surface is shared memory too, but SDL waits for the server after every showing
// (an XSync: the game sleeps until the server has answered, then sleeps again until the next
// frame). Here the server says on the game's own connection when it has taken the parts, and
// the game looks for that only when it writes the memory again, a frame later: by then the
// answer is long there, and nothing waits. The game's back surface is kept in this memory
// itself (sdl_display.h), so the parts go to the server without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/sdl/sdl_present.h"

struct SDL_Window;

namespace tamsor::sdl {

class X11SharedImage {
 public:
  // An image of `width` x `height` for the window. Ready() is false where it cannot be had: not
  // X11, a display on another machine (no shared memory there), no MIT-SHM extension, a visual
  // other than 24-bit true colour, or a window of more than kMostPixels; the caller then
  // shows through SDL's window surface.
  X11SharedImage(SDL_Window* window, int width, int height);
  ~X11SharedImage();
  X11SharedImage(const X11SharedImage&) = delete;
  X11SharedImage& operator=(const X11SharedImage&) = delete;

  static constexpr std::int64_t kMostPixels = std::int64_t{4096} * 4096;

  bool Ready() const { return state_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Copies the rectangles (window coordinates, inside the image) of `picture` (0x00RRGGBB,
  // rows `pitch` pixels apart, as large as the image) into the shared memory and puts them
  // into the window. Waits first, if it must, until the server has taken the last ones. A
  // picture that is the memory itself (Memory(), pitch Width()) is put as it is, uncopied.
  void Put(const PixelRect* rects, std::size_t count, const std::uint32_t* picture, int pitch);
  // The shared memory: Width() x Height() pixels, rows one after another (null if not Ready()).
  // Whoever writes it directly calls WaitTaken first.
  std::uint32_t* Memory() const;
  // Returns once the server has taken the parts last put (at most a quarter of a second).
  void WaitTaken();

 private:
  struct State;
  std::unique_ptr<State> state_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace tamsor::sdl
