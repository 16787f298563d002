// hit_area.h: rectangles the player can point at. Every bound is strict: a pixel on a bound
// lies outside.
#pragma once

namespace tamsor {

struct HitArea {
  int left;
  int top;
  int right;
  int bottom;
  bool Contains(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
};

}  // namespace tamsor
