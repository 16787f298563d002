// shown_picture.h: what changed in the back surface since the picture was last shown. The
// frame routine draws every frame as it must (the menu copies its whole background each
// time), so only a comparison with the picture shown says what a present has to carry: on a
// still screen nothing, in a game the rocking tray and the held piece with its sparks.
#pragma once

#include <cstdint>
#include <vector>

#include "media/surface.h"

namespace tamsor::media {

// True when the rectangle holds no pixel.
inline bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

class ShownPicture {
 public:
  // The next Take gives the whole surface: the window was uncovered, resized, restored or
  // switched in or out of full screen, and nothing it showed can be counted on.
  void ShowAllNext() { whole_ = true; }

  // Compares the surface with the picture last shown and returns the smallest rectangle
  // holding every pixel that differs (empty when none does), which is then taken as shown.
  // The first call, the one after ShowAllNext and one with a new size give the whole
  // surface.
  Rect Take(const Surface& surface);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> shown_;
  bool whole_ = true;
};

}  // namespace tamsor::media
