// surface.h: the back surface the game draws into, plain 32-bit 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace tamsor::media {

struct DrawCall;  // image.h

// Pixels are 0x00RRGGBB; the top byte is always zero on the back surface.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // When set, every drawing operation on this surface also appends the call it was given, so
  // a real frame's draws can be replayed elsewhere (the benchmarks' other libraries).
  std::vector<DrawCall>* drawLog = nullptr;

  // Remakes the surface at the given size (each side at least 1), all black.
  void Reset(int w, int h);
  std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
  const std::uint32_t* Row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * width;
  }
  std::uint32_t At(int x, int y) const { return Row(y)[x]; }
};

// A rectangle with right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Rect&) const = default;
};

}  // namespace tamsor::media
