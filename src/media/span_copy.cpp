// span_copy.cpp: the plain copy (DrawImage). It runs every frame for every placed piece, so
// copies go by the spans of drawn pixels found when the list is prepared (a memcpy a span);
// keyed rows without spans choose between source and target four pixels at a time with no
// branch.
#include <algorithm>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "media/held_draws.h"
#include "media/image.h"
#include "media/pattern_area.h"

namespace tamsor::media {

namespace {

#if defined(__wasm_simd128__)
// In the browser a memcpy of 512 bytes or more is a call out to the page's script (a
// copyWithin on the whole memory), which costs more than the copy for the spans of a row:
// those are copied here, sixteen pixels a step. Whole pictures still go out in one call.
constexpr std::int64_t kCallOutPixels = 4096;
#endif

// A span of clean pixels (top byte zero, none keyed): the bytes as they are.
inline void CopyPixels(std::uint32_t* dst, const std::uint32_t* src, std::int64_t n) {
  if (n <= 4) {
    for (std::int64_t i = 0; i < n; ++i) dst[i] = src[i];
    return;
  }
#if defined(__wasm_simd128__)
  if (n < kCallOutPixels) {
    std::int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const v128_t a = wasm_v128_load(src + i);
      const v128_t b = wasm_v128_load(src + i + 4);
      const v128_t c = wasm_v128_load(src + i + 8);
      const v128_t d = wasm_v128_load(src + i + 12);
      wasm_v128_store(dst + i, a);
      wasm_v128_store(dst + i + 4, b);
      wasm_v128_store(dst + i + 8, c);
      wasm_v128_store(dst + i + 12, d);
    }
    for (; i + 4 <= n; i += 4) wasm_v128_store(dst + i, wasm_v128_load(src + i));
    // The last few as the last four, overlapping what is copied already.
    if (i < n) wasm_v128_store(dst + n - 4, wasm_v128_load(src + n - 4));
    return;
  }
#endif
  std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof *dst);
}

// The first column from i on (or n) where row[i] is the key or not, as `keyed` is not.
int RunEnd(const std::uint32_t* row, int i, int n, std::uint32_t key, bool keyed) {
#if TAMSOR_IMAGE_SSE2
  // Four at a time while all four continue the run.
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kRgbMask));
  const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
  const int same = keyed ? 0xFFFF : 0;
  while (i + 4 <= n) {
    const __m128i p =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), mask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(p, keys)) != same) break;
    i += 4;
  }
#endif
  while (i < n && ((row[i] & kRgbMask) == key) == keyed) ++i;
  return i;
}

// dst = src without its top byte.
void CopyRowMasked(std::uint32_t* dst, const std::uint32_t* src, std::int64_t n) {
  std::int64_t i = 0;
#if TAMSOR_IMAGE_SSE2
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kRgbMask));
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(s, mask));
  }
#endif
  for (; i < n; ++i) dst[i] = src[i] & kRgbMask;
}

// dst = src without its top byte, except where that equals the key: there dst stays.
void CopyRowKeyed(std::uint32_t* dst, const std::uint32_t* src, std::int64_t n, std::uint32_t key) {
  std::int64_t i = 0;
#if TAMSOR_IMAGE_SSE2
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kRgbMask));
  const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
  for (; i + 4 <= n; i += 4) {
    const __m128i s =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), mask);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i keep = _mm_cmpeq_epi32(s, keys);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s)));
  }
#endif
  for (; i < n; ++i) {
    const std::uint32_t s = src[i] & kRgbMask;
    dst[i] = s == key ? dst[i] : s;
  }
}

}  // namespace

void ImageItem::FindCopySpans() {
  copySpans_ = CopySpans{};
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(*this, columns, rows);
  const std::int64_t count = columns * rows;
  if (count <= 0) return;
  const std::uint32_t key = transparentColor & kRgbMask;
  // memcpy copies the top byte too, so spans are only for pictures whose drawn pixels have
  // none (every picture a list file holds: the quick test settles it for them).
  std::uint32_t tops = 0;
  for (const std::uint32_t p : pixels) tops |= p;
  if ((tops >> 24) != 0) {
    for (const std::uint32_t p : pixels) {
      if ((p >> 24) != 0 && !(transparent && (p & kRgbMask) == key)) return;
    }
  }
  CopySpans found;
  if (transparent) {
    const int pw = PatternWidth();
    const int ph = PatternHeight();
    const std::int64_t rowCount = count * ph;
    // Patterns a few pixels wide, or pictures speckled with the key, gain nothing from spans;
    // the limits also keep the tables smaller than the picture.
    if (pw < 4) return;
    const std::size_t maxSpanWords = pixels.size() / 2 + 64;
    found.rowFirst.reserve(static_cast<std::size_t>(rowCount) + 1);
    for (std::int64_t p = 0; p < count; ++p) {
      const std::uint32_t* patternOrigin =
          pixels.data() + static_cast<std::size_t>(PatternTop(static_cast<int>(p))) * width +
          PatternLeft(static_cast<int>(p));
      for (int r = 0; r < ph; ++r) {
        found.rowFirst.push_back(static_cast<std::uint32_t>(found.spans.size() / 2));
        const std::uint32_t* row = patternOrigin + static_cast<std::size_t>(r) * width;
        int i = 0;
        while (i < pw) {
          i = RunEnd(row, i, pw, key, true);
          const int begin = i;
          i = RunEnd(row, i, pw, key, false);
          if (begin < i) {
            found.spans.push_back(static_cast<std::uint32_t>(begin));
            found.spans.push_back(static_cast<std::uint32_t>(i));
          }
        }
        if (found.spans.size() > maxSpanWords) return;
      }
    }
    found.rowFirst.push_back(static_cast<std::uint32_t>(found.spans.size() / 2));
  }
  found.found = true;
  found.pixelsAt = pixels.data();
  found.pixelCount = pixels.size();
  found.width = width;
  found.height = height;
  found.patternWidth = patternWidth;
  found.patternHeight = patternHeight;
  found.skipWidth = skipWidth;
  found.skipHeight = skipHeight;
  found.transparent = transparent;
  found.transparentColor = transparentColor;
  copySpans_ = std::move(found);
}

bool ImageItem::SpansHold() const {
  const CopySpans& c = copySpans_;
  return c.found && c.pixelsAt == pixels.data() && c.pixelCount == pixels.size() &&
         c.width == width && c.height == height && c.patternWidth == patternWidth &&
         c.patternHeight == patternHeight && c.skipWidth == skipWidth &&
         c.skipHeight == skipHeight && c.transparent == transparent &&
         c.transparentColor == transparentColor;
}

void ImageItem::DrawImage(Surface& dest, int x, int y, int pattern) const {
  if (dest.held != nullptr || dest.drawLog != nullptr) [[unlikely]] {
    DrawCall call;
    call.kind = DrawCall::kCopy;
    call.item = this;
    call.itemStamp = stamp.Value();
    call.pattern = pattern;
    call.x = x;
    call.y = y;
    if (HoldOrLog(dest, call)) return;
  }
  dest.picture = 0;
  PatternArea area;
  if (!FindPattern(*this, pattern, area) || !SurfaceUsable(dest)) return;
  std::int64_t i0 = 0;
  std::int64_t i1 = 0;
  std::int64_t j0 = 0;
  std::int64_t j1 = 0;
  if (!ClipSpan(x, area.width, dest.width, i0, i1) ||
      !ClipSpan(y, area.height, dest.height, j0, j1))
    return;
  const std::int64_t count = i1 - i0;
  const std::uint32_t key = transparentColor & kRgbMask;
  const std::uint32_t* const origin =
      pixels.data() + static_cast<std::size_t>(area.top) * width + area.left;
  // Pattern pixel (i, j) goes to target pixel (x + i, y + j); only offsets that land on the
  // surface are ever added to a pointer.
  std::uint32_t* const target = dest.pixels.data();
  const std::int64_t pitch = dest.width;
  const auto targetRow = [&](std::int64_t j) { return target + (y + j) * pitch; };
  const bool spans = SpansHold();
  if (!transparent) {
    // A picture as wide as the surface and drawn whole across it (a background): its rows
    // and the target's follow one another, so they are one copy.
    if (spans && count == width && count == pitch && x + i0 == 0) {
      CopyPixels(targetRow(j0), origin + static_cast<std::size_t>(j0) * width + i0,
                 (j1 - j0) * count);
      return;
    }
    for (std::int64_t j = j0; j < j1; ++j) {
      const std::uint32_t* src = origin + static_cast<std::size_t>(j) * width + i0;
      std::uint32_t* dst = targetRow(j) + (x + i0);
      if (spans) {
        CopyPixels(dst, src, count);
      } else {
        CopyRowMasked(dst, src, count);
      }
    }
    return;
  }
  if (!spans) {
    for (std::int64_t j = j0; j < j1; ++j)
      CopyRowKeyed(targetRow(j) + (x + i0), origin + static_cast<std::size_t>(j) * width + i0,
                   count, key);
    return;
  }
  const std::uint32_t* const rowFirst =
      copySpans_.rowFirst.data() + static_cast<std::size_t>(pattern) * area.height;
  const std::uint32_t* const allSpans = copySpans_.spans.data();
  // Most copies (every placed piece) lie wholly inside the surface's width: no span is cut.
  const bool wholeRows = i0 == 0 && i1 == area.width;
  for (std::int64_t j = j0; j < j1; ++j) {
    const std::uint32_t* src = origin + static_cast<std::size_t>(j) * width;
    std::uint32_t* const row = targetRow(j);
    const std::uint32_t* span = allSpans + 2 * std::size_t{rowFirst[j]};
    const std::uint32_t* const end = allSpans + 2 * std::size_t{rowFirst[j + 1]};
    if (wholeRows) {
      for (; span != end; span += 2)
        CopyPixels(row + (x + span[0]), src + span[0], span[1] - span[0]);
      continue;
    }
    for (; span != end; span += 2) {
      const std::int64_t begin = std::max<std::int64_t>(span[0], i0);
      const std::int64_t stop = std::min<std::int64_t>(span[1], i1);
      if (begin < stop) CopyPixels(row + (x + begin), src + begin, stop - begin);
    }
  }
}

}  // namespace tamsor::media
