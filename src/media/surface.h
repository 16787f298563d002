// surface.h: the back surface the game draws into, plain 32-bit 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace tamsor::media {

struct DrawCall;  // image.h
class HeldDraws;  // held_draws.h

// A number not given out before in this run, never 0 (an item's stamp, a surface's picture).
std::uint64_t NewStamp();

// A rectangle with right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Rect&) const = default;
};

// Pixels are 0x00RRGGBB; the top byte is always zero on the back surface.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // When set, every drawing operation on this surface also appends the call it was given, so
  // a real frame's draws can be replayed elsewhere (the benchmarks' other libraries).
  std::vector<DrawCall>* drawLog = nullptr;
  // While set, the drawing operations on this surface only hand their calls to it, which does
  // them when the frame ends (held_draws.h).
  HeldDraws* held = nullptr;
  // Which picture the pixels hold, for whoever keeps a copy of them (a shown picture): a new
  // number when held draws were done; 0, unknown, after any other drawing or Reset. Whoever
  // writes the pixels directly calls WrittenDirectly.
  std::uint64_t picture = 0;
  // When the last held draws were done only in parts of the surface: the picture number
  // before them (0 otherwise), and the rectangles of what they changed, which do not overlap:
  // every pixel outside them is as it was in that picture.
  std::uint64_t partsOf = 0;
  std::vector<Rect> parts;

  // Remakes the surface at the given size (each side at least 1), all black.
  void Reset(int w, int h);
  void WrittenDirectly() { picture = 0; }
  std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
  const std::uint32_t* Row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * width;
  }
  std::uint32_t At(int x, int y) const { return Row(y)[x]; }
};

}  // namespace tamsor::media
