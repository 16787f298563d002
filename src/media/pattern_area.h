// pattern_area.h: what the drawing operations share: where a pattern sits in its picture,
// what part of a draw lands on the surface, and the switches for the SSE2 and AVX2 forms.
// For the drawing files only (span_copy.cpp, stretched_blends.cpp, turned_draw.cpp, image.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define TAMSOR_IMAGE_SSE2 1
// The stretches also have an eight-pixel form for processors with AVX2, chosen at run time.
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TAMSOR_IMAGE_AVX2 1
#define TAMSOR_AVX2 __attribute__((target("avx2")))
#endif
#endif

#include "media/image.h"

namespace tamsor::media {

inline constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

// Where pattern p sits in the picture, or nothing to draw at all.
struct PatternArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Columns and rows of patterns for the item's settings. Settings that make no sense (negative,
// a zero step, a pattern bigger than the picture) give no patterns, so nothing is drawn.
inline void PatternGrid(const ImageItem& item, std::int64_t& columns, std::int64_t& rows) {
  columns = 0;
  rows = 0;
  const std::int64_t pw = item.PatternWidth();
  const std::int64_t ph = item.PatternHeight();
  const std::int64_t sw = item.skipWidth;
  const std::int64_t sh = item.skipHeight;
  if (item.width <= 0 || item.height <= 0 || pw <= 0 || ph <= 0 || sw < 0 || sh < 0) return;
  if (item.pixels.size() != static_cast<std::size_t>(item.width) * item.height) return;
  columns = (item.width + sw) / (pw + sw);
  rows = (item.height + sh) / (ph + sh);
}

// Rule 1: an unprepared item, or a pattern outside 0..count-1, draws nothing.
inline bool FindPattern(const ImageItem& item, int pattern, PatternArea& area) {
  if (!item.prepared || pattern < 0) return false;
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(item, columns, rows);
  if (pattern >= columns * rows) return false;
  const std::int64_t column = pattern % columns;
  const std::int64_t row = pattern / columns;
  area.width = item.PatternWidth();
  area.height = item.PatternHeight();
  area.left = static_cast<int>(column * (area.width + std::int64_t{item.skipWidth}));
  area.top = static_cast<int>(row * (area.height + std::int64_t{item.skipHeight}));
  return true;
}

inline bool SurfaceUsable(const Surface& dest) {
  return dest.width > 0 && dest.height > 0 &&
         dest.pixels.size() == static_cast<std::size_t>(dest.width) * dest.height;
}

// A span [first, last) of target columns or rows that a draw covers after clipping, as
// offsets from the rectangle's own left or top edge.
inline bool ClipSpan(std::int64_t start, std::int64_t length, int limit, std::int64_t& first,
                     std::int64_t& last) {
  first = std::max<std::int64_t>(0, -start);
  last = std::min<std::int64_t>(length, std::int64_t{limit} - start);
  return first < last;
}

}  // namespace tamsor::media
