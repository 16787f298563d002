// shown_picture.cpp: the changed rectangle, found by comparing rows with the picture shown.
#include "media/shown_picture.h"

#include <algorithm>
#include <cstring>

namespace tamsor::media {

namespace {

// Pixels compared at once with memcmp before the one that differs is looked for.
constexpr int kBlock = 32;

bool Same(const std::uint32_t* a, const std::uint32_t* b, int count) {
  return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(std::uint32_t)) == 0;
}

// The first of the `count` pixels that differ, or `count` when none does.
int FirstDifference(const std::uint32_t* a, const std::uint32_t* b, int count) {
  int x = 0;
  while (x < count) {
    const int n = std::min(kBlock, count - x);
    if (!Same(a + x, b + x, n)) {
      while (a[x] == b[x]) ++x;
      return x;
    }
    x += n;
  }
  return count;
}

// One past the last of the `count` pixels that differ, or 0 when none does.
int LastDifference(const std::uint32_t* a, const std::uint32_t* b, int count) {
  int end = count;
  while (end > 0) {
    const int n = std::min(kBlock, end);
    if (!Same(a + end - n, b + end - n, n)) {
      while (a[end - 1] == b[end - 1]) --end;
      return end;
    }
    end -= n;
  }
  return 0;
}

}  // namespace

Rect ShownPicture::Take(const Surface& surface) {
  const int w = surface.width;
  const int h = surface.height;
  if (whole_ || w != width_ || h != height_ || shown_.size() != static_cast<std::size_t>(w) * h) {
    shown_ = surface.pixels;
    width_ = w;
    height_ = h;
    whole_ = false;
    return Rect{0, 0, w, h};
  }
  auto shownRow = [&](int y) { return shown_.data() + static_cast<std::size_t>(y) * w; };
  int top = 0;
  while (top < h && Same(surface.Row(top), shownRow(top), w)) ++top;
  if (top == h) return Rect{};
  int bottom = h;
  while (Same(surface.Row(bottom - 1), shownRow(bottom - 1), w)) --bottom;
  // Each row needs looking at only outside the columns found so far.
  int left = w;
  int right = 0;
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t* now = surface.Row(y);
    const std::uint32_t* was = shownRow(y);
    if (left > 0) left = std::min(left, FirstDifference(now, was, left));
    if (right < w) {
      const int end = LastDifference(now + right, was + right, w - right);
      if (end > 0) right += end;
    }
  }
  for (int y = top; y < bottom; ++y) {
    std::memcpy(shownRow(y) + left, surface.Row(y) + left,
                static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
  }
  return Rect{left, top, right, bottom};
}

}  // namespace tamsor::media
