// image.cpp: image items and lists, the four drawing operations and loading a list from a file.
//
// The operations run every frame over up to a few million pixels, so each keeps the exact
// arithmetic of its rule and does as little else as it can: copies go by the spans of drawn
// pixels found when the list is prepared (a memcpy a span); keyed rows without spans choose
// between source and target four pixels at a time with no branch; the stretches step their
// sampling in whole numbers and blend four pixels at a time; the turned draw finds for each
// target row the exact run of pixels whose inverse image lies inside the picture, and keeps
// the source offsets of every turn it draws, so a rocking piece looks its pixels up.
#include "media/image.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>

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

#include "media/dxg.h"
#include "media/game_error.h"

namespace tamsor::media {

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;
// Image-list files are a few megabytes; anything past this is not one of ours.
constexpr std::size_t kMaxListFileSize = std::size_t{64} << 20;
// Stretches sample the source through a table of columns built for this many target columns
// at a time (on the stack; the frame allocates nothing).
constexpr int kColumnChunk = 512;

// Where pattern p sits in the picture, or nothing to draw at all.
struct PatternArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Columns and rows of patterns for the item's settings. Settings that make no sense (negative,
// a zero step, a pattern bigger than the picture) give no patterns, so nothing is drawn.
void PatternGrid(const ImageItem& item, std::int64_t& columns, std::int64_t& rows) {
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
bool FindPattern(const ImageItem& item, int pattern, PatternArea& area) {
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

bool SurfaceUsable(const Surface& dest) {
  return dest.width > 0 && dest.height > 0 &&
         dest.pixels.size() == static_cast<std::size_t>(dest.width) * dest.height;
}

// A span [first, last) of target columns or rows that a draw covers after clipping, as
// offsets from the rectangle's own left or top edge.
bool ClipSpan(std::int64_t start, std::int64_t length, int limit, std::int64_t& first,
              std::int64_t& last) {
  first = std::max<std::int64_t>(0, -start);
  last = std::min<std::int64_t>(length, std::int64_t{limit} - start);
  return first < last;
}

// Nearest sampling of a stretch: target offset i of n covers source floor(i * size / n).
// Steps through i one by one without a division per pixel; the result is the same exact
// quotient at every step.
class StretchStep {
 public:
  StretchStep(std::int64_t first, std::int64_t size, std::int64_t n)
      : n_(n), whole_(size / n), part_(size % n) {
    const std::int64_t start = first * size;
    index_ = start / n;
    rest_ = start % n;
  }
  std::int64_t Index() const { return index_; }
  void Next() {
    index_ += whole_;
    rest_ += part_;
    if (rest_ >= n_) {
      rest_ -= n_;
      ++index_;
    }
  }

 private:
  std::int64_t n_;
  std::int64_t whole_;
  std::int64_t part_;
  std::int64_t index_ = 0;
  std::int64_t rest_ = 0;
};

// ---- rows of pixels ----

// Whether this processor has AVX2, for the eight-pixel steps.
bool HasEights() {
#if TAMSOR_IMAGE_AVX2
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

// A span of clean pixels (top byte zero, none keyed): the bytes as they are.
inline void CopyPixels(std::uint32_t* dst, const std::uint32_t* src, std::int64_t n) {
  if (n <= 4) {
    for (std::int64_t i = 0; i < n; ++i) dst[i] = src[i];
  } else {
    std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof *dst);
  }
}

// The first column from i on (or n) where row[i] is the key or not, as `keyed` is not.
int RunEnd(const std::uint32_t* row, int i, int n, std::uint32_t key, bool keyed) {
#if TAMSOR_IMAGE_SSE2
  // Four at a time while all four continue the run.
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kRgbMask));
  const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
  const int same = keyed ? 0xFFFF : 0;
  while (i + 4 <= n) {
    const __m128i p = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), mask);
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
    const __m128i s = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), mask);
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

// ---- the stretched draws' channel rules ----
// Each rule maps a source pixel s and a target pixel d (both without their top byte) to the
// new target pixel; Four does the same for four pixels at once (or for one, in the lowest
// lane), bit for bit.

// alpha >= 255: min(255, d + s) per channel.
struct AddFull {
  std::uint32_t One(std::uint32_t s, std::uint32_t d) const {
    const std::uint32_t r = std::min<std::uint32_t>(255, (d >> 16) + (s >> 16));
    const std::uint32_t g = std::min<std::uint32_t>(255, ((d >> 8) & 0xFF) + ((s >> 8) & 0xFF));
    const std::uint32_t b = std::min<std::uint32_t>(255, (d & 0xFF) + (s & 0xFF));
    return r << 16 | g << 8 | b;
  }
#if TAMSOR_IMAGE_SSE2
  // Saturating byte addition is min(255, d + s) in every channel; the top bytes are 0 + 0.
  __m128i Four(__m128i s, __m128i d) const { return _mm_adds_epu8(d, s); }
#endif
#if TAMSOR_IMAGE_AVX2
  TAMSOR_AVX2 __m256i Eight(__m256i s, __m256i d) const { return _mm256_adds_epu8(d, s); }
#endif
};

// 1 <= alpha <= 254: min(255, d + floor(s * alpha / 256)) per channel.
struct AddWeighted {
  explicit AddWeighted(int alpha) : weight(static_cast<std::uint32_t>(alpha)) {}
  std::uint32_t weight;
  std::uint32_t One(std::uint32_t s, std::uint32_t d) const {
    const std::uint32_t r = std::min<std::uint32_t>(255, (d >> 16) + (((s >> 16) * weight) >> 8));
    const std::uint32_t g =
        std::min<std::uint32_t>(255, ((d >> 8) & 0xFF) + ((((s >> 8) & 0xFF) * weight) >> 8));
    const std::uint32_t b = std::min<std::uint32_t>(255, (d & 0xFF) + (((s & 0xFF) * weight) >> 8));
    return r << 16 | g << 8 | b;
  }
#if TAMSOR_IMAGE_SSE2
  __m128i a = _mm_set1_epi16(static_cast<short>(weight));
  // Channels widened to 16 bits: s * alpha is at most 255 * 254, so the product and its
  // shift are exact, and the narrowed result is at most 253.
  __m128i Four(__m128i s, __m128i d) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), a), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), a), 8);
    return _mm_adds_epu8(d, _mm_packus_epi16(lo, hi));
  }
#endif
#if TAMSOR_IMAGE_AVX2
  // The same in each 128-bit half (unpacking and packing stay within a half).
  TAMSOR_AVX2 __m256i Eight(__m256i s, __m256i d) const {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a8 = _mm256_set1_epi16(static_cast<short>(weight));
    const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), a8), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), a8), 8);
    return _mm256_adds_epu8(d, _mm256_packus_epi16(lo, hi));
  }
#endif
};

// 1 <= alpha <= 254: d + floor((s - d) * alpha / 256) per channel.
struct BlendWeighted {
  explicit BlendWeighted(int alpha) : weight(alpha) {}
  int weight;
  std::uint32_t One(std::uint32_t s, std::uint32_t d) const {
    // (s - d) * a may be negative; >> on a negative int is an arithmetic shift (C++20), so
    // this is floor((s - d) * a / 256), rounding down on both sides of zero.
    const auto mix = [this](std::uint32_t sc, std::uint32_t dc) {
      const int di = static_cast<int>(dc);
      return static_cast<std::uint32_t>(di + (((static_cast<int>(sc) - di) * weight) >> 8));
    };
    return mix(s >> 16, d >> 16) << 16 | mix((s >> 8) & 0xFF, (d >> 8) & 0xFF) << 8 |
           mix(s & 0xFF, d & 0xFF);
  }
#if TAMSOR_IMAGE_SSE2
  __m128i a = _mm_set1_epi16(static_cast<short>(weight));
  __m128i b = _mm_set1_epi16(static_cast<short>(256 - weight));
  // d + floor((s - d) a / 256) = floor((d (256 - a) + s a) / 256), and d (256 - a) + s a is
  // at most 255 * 256, so unsigned 16-bit lanes hold it exactly.
  __m128i Four(__m128i s, __m128i d) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), a),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), b)), 8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), a),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), b)), 8);
    return _mm_packus_epi16(lo, hi);
  }
#endif
#if TAMSOR_IMAGE_AVX2
  TAMSOR_AVX2 __m256i Eight(__m256i s, __m256i d) const {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a8 = _mm256_set1_epi16(static_cast<short>(weight));
    const __m256i b8 = _mm256_set1_epi16(static_cast<short>(256 - weight));
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), a8),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), b8)), 8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), a8),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), b8)), 8);
    return _mm256_packus_epi16(lo, hi);
  }
#endif
};

// alpha >= 255 in the blend: the source as it is.
struct Opaque {
  std::uint32_t One(std::uint32_t s, std::uint32_t) const { return s; }
#if TAMSOR_IMAGE_SSE2
  __m128i Four(__m128i s, __m128i) const { return s; }
#endif
#if TAMSOR_IMAGE_AVX2
  TAMSOR_AVX2 __m256i Eight(__m256i s, __m256i) const { return s; }
#endif
};

#if TAMSOR_IMAGE_AVX2
// The eight-pixel steps of a stretched row (see StretchRow); returns how many pixels it did.
template <bool Gather, bool Keyed, typename Rule>
TAMSOR_AVX2 int StretchEights(std::uint32_t* dst, const std::uint32_t* src,
                              const std::int32_t* columns, int n, std::uint32_t key, const Rule& rule) {
  const __m256i mask = _mm256_set1_epi32(static_cast<int>(kRgbMask));
  const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s;
    if (Gather) {
      const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
      s = _mm256_i32gather_epi32(reinterpret_cast<const int*>(src), at, 4);
    } else {
      s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    }
    s = _mm256_and_si256(s, mask);
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i out = rule.Eight(s, _mm256_and_si256(d, mask));
    if (Keyed) out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(s, keys));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  return i;
}
#endif

// One target row of a stretch: pixel i takes source src[columns[i]] (with Gather) or src[i]
// (an unscaled row). Keyed source pixels leave the target as it was.
template <bool Gather, bool Keyed, typename Rule>
void StretchRow(std::uint32_t* dst, const std::uint32_t* src, const std::int32_t* columns, int n,
                std::uint32_t key, const Rule& rule, bool eights) {
  const auto source = [&](int i) { return Gather ? src[columns[i]] : src[i]; };
  int i = 0;
#if TAMSOR_IMAGE_AVX2
  if (eights) i = StretchEights<Gather, Keyed>(dst, src, columns, n, key, rule);
#else
  (void)eights;
#endif
#if TAMSOR_IMAGE_SSE2
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kRgbMask));
  const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
  const auto finish = [&](__m128i s, __m128i d) {
    s = _mm_and_si128(s, mask);
    __m128i out = rule.Four(s, _mm_and_si128(d, mask));
    if (Keyed) {
      const __m128i keep = _mm_cmpeq_epi32(s, keys);
      out = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
    }
    return out;
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i s =
        Gather ? _mm_set_epi32(static_cast<int>(source(i + 3)), static_cast<int>(source(i + 2)),
                               static_cast<int>(source(i + 1)), static_cast<int>(source(i)))
               : _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), finish(s, d));
  }
  // The last one to three pixels one at a time, through the lowest lane.
  for (; i < n; ++i) {
    const __m128i s = _mm_cvtsi32_si128(static_cast<int>(source(i)));
    const __m128i d = _mm_cvtsi32_si128(static_cast<int>(dst[i]));
    dst[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(finish(s, d)));
  }
#else
  for (; i < n; ++i) {
    const std::uint32_t s = source(i) & kRgbMask;
    if (Keyed && s == key) continue;
    dst[i] = rule.One(s, dst[i] & kRgbMask);
  }
#endif
}

// The stretched draws share everything but the per-channel rule.
template <bool Gather, bool Keyed, typename Rule>
void StretchRows(const ImageItem& item, const PatternArea& area, Surface& dest, Rect rect,
                 std::int64_t i0, std::int64_t i1, std::int64_t j0, std::int64_t j1,
                 const Rule& rule) {
  const std::int64_t rw = std::int64_t{rect.right} - rect.left;
  const std::int64_t rh = std::int64_t{rect.bottom} - rect.top;
  const std::uint32_t key = item.transparentColor & kRgbMask;
  const std::uint32_t* const origin =
      item.pixels.data() + static_cast<std::size_t>(area.top) * item.width + area.left;
  std::int32_t columns[kColumnChunk];
  const bool eights = HasEights();
  // Every target pixel depends only on its own source and target pixels, so the columns can
  // be taken a chunk at a time, each chunk down all the rows.
  for (std::int64_t c0 = i0; c0 < i1; c0 += kColumnChunk) {
    const int n = static_cast<int>(std::min<std::int64_t>(kColumnChunk, i1 - c0));
    std::int64_t firstColumn = c0;  // unscaled: source column of target offset c0
    if (Gather) {
      StretchStep sx(c0, area.width, rw);
      for (int k = 0; k < n; ++k, sx.Next()) columns[k] = static_cast<std::int32_t>(sx.Index());
      firstColumn = 0;
    }
    StretchStep sy(j0, area.height, rh);
    for (std::int64_t j = j0; j < j1; ++j, sy.Next()) {
      const std::uint32_t* src = origin + static_cast<std::size_t>(sy.Index()) * item.width + firstColumn;
      std::uint32_t* dst = dest.Row(static_cast<int>(rect.top + j)) + (rect.left + c0);
      StretchRow<Gather, Keyed>(dst, src, columns, n, key, rule, eights);
    }
  }
}

template <typename Rule>
void DrawStretched(const ImageItem& item, Surface& dest, Rect rect, int pattern, const Rule& rule) {
  if (rect.left >= rect.right || rect.top >= rect.bottom) return;
  PatternArea area;
  if (!FindPattern(item, pattern, area) || !SurfaceUsable(dest)) return;
  const std::int64_t rw = std::int64_t{rect.right} - rect.left;
  const std::int64_t rh = std::int64_t{rect.bottom} - rect.top;
  std::int64_t i0 = 0;
  std::int64_t i1 = 0;
  std::int64_t j0 = 0;
  std::int64_t j1 = 0;
  if (!ClipSpan(rect.left, rw, dest.width, i0, i1) || !ClipSpan(rect.top, rh, dest.height, j0, j1))
    return;
  const bool gather = rw != area.width;
  if (gather) {
    if (item.transparent) {
      StretchRows<true, true>(item, area, dest, rect, i0, i1, j0, j1, rule);
    } else {
      StretchRows<true, false>(item, area, dest, rect, i0, i1, j0, j1, rule);
    }
  } else if (item.transparent) {
    StretchRows<false, true>(item, area, dest, rect, i0, i1, j0, j1, rule);
  } else {
    StretchRows<false, false>(item, area, dest, rect, i0, i1, j0, j1, rule);
  }
}

// ---- the turned draw ----

// cos and sin of a turn of a/256, exact at the quarter turns so that a piece turned by 64,
// 128 or 192 lands on whole pixels with no rounding crumbs.
void TurnCosSin(int a, double& c, double& s) {
  switch (a) {
    case 0: c = 1; s = 0; return;
    case 64: c = 0; s = 1; return;
    case 128: c = -1; s = 0; return;
    case 192: c = 0; s = -1; return;
    default: {
      const double theta = a * (2.0 * std::numbers::pi / 256.0);
      c = std::cos(theta);
      s = std::sin(theta);
    }
  }
}

// The smallest t in [lo, hi] for which pred holds, or hi + 1 when it holds nowhere; pred must
// be false up to some point and true from there on. Starts at `guess` and gallops outwards,
// so a good guess costs two or three calls.
template <typename Pred>
std::int64_t FirstTrue(std::int64_t lo, std::int64_t hi, double guess, const Pred& pred) {
  if (lo > hi) return lo;
  std::int64_t g = lo;
  if (guess >= static_cast<double>(hi)) {
    g = hi;
  } else if (guess > static_cast<double>(lo)) {
    g = static_cast<std::int64_t>(guess);
  }
  std::int64_t left = lo - 1;  // pred false here (or before the range)
  std::int64_t right = hi + 1;  // pred true here (or past the range)
  if (pred(g)) {
    right = g;
    for (std::int64_t step = 1; right - step >= lo; step *= 2) {
      if (!pred(right - step)) {
        left = right - step;
        break;
      }
      right -= step;
    }
  } else {
    left = g;
    for (std::int64_t step = 1; left + step <= hi; step *= 2) {
      if (pred(left + step)) {
        right = left + step;
        break;
      }
      left += step;
    }
  }
  while (right - left > 1) {
    const std::int64_t mid = left + (right - left) / 2;
    if (pred(mid)) {
      right = mid;
    } else {
      left = mid;
    }
  }
  return right;
}

// Narrows [lo, hi] to the columns t where a <= f(t) <= b, for f(t) = trunc(start + t * slope)
// computed exactly as the draw computes it. f is monotone in t (rounding and truncation keep
// order), so those columns form one run.
template <typename F>
void NarrowToRange(std::int64_t& lo, std::int64_t& hi, const F& f, double slope, double start,
                   std::int64_t a, std::int64_t b) {
  if (lo > hi) return;
  if (slope == 0) {
    const std::int64_t v = f(lo);
    if (v < a || v > b) hi = lo - 1;
    return;
  }
  // Where start + t * slope reaches a value, in real numbers: a guess only.
  const auto reach = [&](double value) { return (value - start) / slope; };
  const std::int64_t from = lo;
  const std::int64_t to = hi;
  if (slope > 0) {
    lo = std::max(lo, FirstTrue(from, to, reach(a), [&](std::int64_t t) { return f(t) >= a; }));
    hi = std::min(hi, FirstTrue(from, to, reach(b + 1), [&](std::int64_t t) { return f(t) > b; }) - 1);
  } else {
    lo = std::max(lo, FirstTrue(from, to, reach(b), [&](std::int64_t t) { return f(t) <= b; }));
    hi = std::min(hi, FirstTrue(from, to, reach(a - 1), [&](std::int64_t t) { return f(t) < a; }) - 1);
  }
}

// One turned draw, in coordinates relative to the point (x, y) where its centre lands: all of
// it but the position, the pattern and the target.
struct Turn {
  int angle = 0;  // 0..255
  double c = 1;
  double s = 0;
  std::int64_t cx = 0;  // the centre in the scaled picture
  std::int64_t cy = 0;
  std::int64_t width = 0;  // the scaled picture
  std::int64_t height = 0;
  std::int64_t patternWidth = 0;
  std::int64_t patternHeight = 0;
  std::int64_t stride = 0;  // pixels from one picture row to the next
  // The bounding box of the four turned corners, inclusive.
  std::int64_t left = 0;
  std::int64_t right = 0;
  std::int64_t top = 0;
  std::int64_t bottom = 0;

  // The source pixel, as an offset from the pattern's top-left pixel, that the target pixel
  // (t, row) takes, with dySin = row * s and dyCos = row * c. The inverse turn is truncated
  // toward zero like the forward one (the conversion to an integer truncates; every value
  // here is far inside the 64-bit range).
  std::int64_t SourceOffset(std::int64_t t, double dySin, double dyCos) const {
    const double dx = static_cast<double>(t);
    const std::int64_t u = cx + static_cast<std::int64_t>(dx * c + dySin);
    const std::int64_t v = cy + static_cast<std::int64_t>(dyCos - dx * s);
    const std::int64_t sx = width != patternWidth ? u * patternWidth / width : u;
    const std::int64_t sy = height != patternHeight ? v * patternHeight / height : v;
    return sy * stride + sx;
  }
};

// Calls run(row, lo, hi, dySin, dyCos) for every row in [rowFrom, rowTo] with the run of
// columns [lo, hi] inside [colFrom, colTo] whose inverse image lies inside the scaled picture
// (0 <= u < width, 0 <= v < height), found from the exact u and v without testing each pixel.
template <typename Run>
void ForEachTurnedRow(const Turn& turn, std::int64_t rowFrom, std::int64_t rowTo,
                      std::int64_t colFrom, std::int64_t colTo, const Run& run) {
  const double c = turn.c;
  const double s = turn.s;
  for (std::int64_t row = rowFrom; row <= rowTo; ++row) {
    const double dy = static_cast<double>(row);
    const double dySin = dy * s;
    const double dyCos = dy * c;
    const auto uOf = [&](std::int64_t t) {
      return static_cast<std::int64_t>(static_cast<double>(t) * c + dySin);
    };
    const auto vOf = [&](std::int64_t t) {
      return static_cast<std::int64_t>(dyCos - static_cast<double>(t) * s);
    };
    std::int64_t lo = colFrom;
    std::int64_t hi = colTo;
    NarrowToRange(lo, hi, uOf, c, dySin, -turn.cx, turn.width - 1 - turn.cx);
    NarrowToRange(lo, hi, vOf, -s, dyCos, -turn.cy, turn.height - 1 - turn.cy);
    if (lo <= hi) run(row, lo, hi, dySin, dyCos);
  }
}

// n target pixels, each taking origin[offsets[i]] (keyed pixels leave the target as it was).
// (AVX2's gather is no faster here than four loads, so there is no eight-pixel form.)
void GatherRow(std::uint32_t* dst, const std::uint32_t* origin, const std::int32_t* offsets,
               std::int64_t n, bool keyed, std::uint32_t key) {
  std::int64_t i = 0;
#if TAMSOR_IMAGE_SSE2
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kRgbMask));
  const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_and_si128(
        _mm_set_epi32(static_cast<int>(origin[offsets[i + 3]]), static_cast<int>(origin[offsets[i + 2]]),
                      static_cast<int>(origin[offsets[i + 1]]), static_cast<int>(origin[offsets[i]])),
        mask);
    __m128i out = s;
    if (keyed) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      const __m128i keep = _mm_cmpeq_epi32(s, keys);
      out = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  for (; i < n; ++i) {
    const std::uint32_t p = origin[offsets[i]] & kRgbMask;
    dst[i] = keyed && p == key ? dst[i] : p;
  }
}

}  // namespace

// The source offset of every target pixel of one turn, row by row, relative to where the
// centre lands: a turn drawn again (the tray's pieces rock through eleven angles) looks its
// pixels up instead of turning them. Built by ForEachTurnedRow and Turn::SourceOffset, so it
// holds exactly the pixels the direct computation picks.
struct TurnMap {
  // What it was built for.
  int angle = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t cx = 0;
  std::int64_t cy = 0;
  std::int64_t patternWidth = 0;
  std::int64_t patternHeight = 0;
  std::int64_t stride = 0;
  // Rows top, top + 1, ...: row k covers columns rowLeft[k] .. rowLeft[k] + rowCount[k] - 1
  // and its offsets start at offsets[rowStart[k]].
  std::int64_t top = 0;
  std::vector<std::int32_t> rowLeft;
  std::vector<std::int32_t> rowCount;
  std::vector<std::uint32_t> rowStart;
  std::vector<std::int32_t> offsets;
};

namespace {

// Turns whose bounding box holds more pixels than this are worked out at every draw.
constexpr std::int64_t kTurnMapPixels = std::int64_t{1} << 15;

bool MapFits(const TurnMap& map, const Turn& turn) {
  return map.angle == turn.angle && map.width == turn.width && map.height == turn.height &&
         map.cx == turn.cx && map.cy == turn.cy && map.patternWidth == turn.patternWidth &&
         map.patternHeight == turn.patternHeight && map.stride == turn.stride;
}

std::shared_ptr<const TurnMap> BuildTurnMap(const Turn& turn) {
  auto map = std::make_shared<TurnMap>();
  map->angle = turn.angle;
  map->width = turn.width;
  map->height = turn.height;
  map->cx = turn.cx;
  map->cy = turn.cy;
  map->patternWidth = turn.patternWidth;
  map->patternHeight = turn.patternHeight;
  map->stride = turn.stride;
  map->top = turn.top;
  const std::size_t rows = static_cast<std::size_t>(turn.bottom - turn.top + 1);
  map->rowLeft.assign(rows, 0);
  map->rowCount.assign(rows, 0);
  map->rowStart.assign(rows, 0);
  ForEachTurnedRow(turn, turn.top, turn.bottom, turn.left, turn.right,
                   [&](std::int64_t row, std::int64_t lo, std::int64_t hi, double dySin, double dyCos) {
                     const std::size_t k = static_cast<std::size_t>(row - turn.top);
                     map->rowLeft[k] = static_cast<std::int32_t>(lo);
                     map->rowCount[k] = static_cast<std::int32_t>(hi - lo + 1);
                     map->rowStart[k] = static_cast<std::uint32_t>(map->offsets.size());
                     for (std::int64_t t = lo; t <= hi; ++t)
                       map->offsets.push_back(static_cast<std::int32_t>(turn.SourceOffset(t, dySin, dyCos)));
                   });
  return map;
}

void DrawTurnMap(const TurnMap& map, Surface& dest, std::int64_t x, std::int64_t y,
                 const std::uint32_t* origin, bool keyed, std::uint32_t key) {
  const std::int64_t rows = static_cast<std::int64_t>(map.rowLeft.size());
  const std::int64_t firstRow = std::max<std::int64_t>(0, -(y + map.top));
  const std::int64_t lastRow = std::min<std::int64_t>(rows, dest.height - (y + map.top));
  for (std::int64_t k = firstRow; k < lastRow; ++k) {
    const std::int64_t left = x + map.rowLeft[k];
    const std::int64_t from = std::max<std::int64_t>(0, -left);
    const std::int64_t to = std::min<std::int64_t>(map.rowCount[k], dest.width - left);
    if (from >= to) continue;
    GatherRow(dest.Row(static_cast<int>(y + map.top + k)) + (left + from), origin,
              map.offsets.data() + map.rowStart[k] + from, to - from, keyed, key);
  }
}

}  // namespace

int ImageItem::PatternCount() const {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(*this, columns, rows);
  return static_cast<int>(std::min<std::int64_t>(columns * rows, INT_MAX));
}

int ImageItem::PatternLeft(int p) const {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(*this, columns, rows);
  if (columns <= 0 || p < 0) return 0;
  return static_cast<int>((p % columns) * (PatternWidth() + std::int64_t{skipWidth}));
}

int ImageItem::PatternTop(int p) const {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(*this, columns, rows);
  if (columns <= 0 || p < 0) return 0;
  return static_cast<int>((p / columns) * (PatternHeight() + std::int64_t{skipHeight}));
}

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
      CopyRowKeyed(targetRow(j) + (x + i0), origin + static_cast<std::size_t>(j) * width + i0, count, key);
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
      for (; span != end; span += 2) CopyPixels(row + (x + span[0]), src + span[0], span[1] - span[0]);
      continue;
    }
    for (; span != end; span += 2) {
      const std::int64_t begin = std::max<std::int64_t>(span[0], i0);
      const std::int64_t stop = std::min<std::int64_t>(span[1], i1);
      if (begin < stop) CopyPixels(row + (x + begin), src + begin, stop - begin);
    }
  }
}

void ImageItem::DrawImageAdd(Surface& dest, Rect rect, int pattern, int alpha) const {
  if (alpha <= 0) return;
  if (alpha >= 255) {
    DrawStretched(*this, dest, rect, pattern, AddFull{});
  } else {
    DrawStretched(*this, dest, rect, pattern, AddWeighted(alpha));
  }
}

void ImageItem::DrawImageAlpha(Surface& dest, Rect rect, int pattern, int alpha) const {
  if (alpha <= 0) return;
  if (alpha >= 255) {
    DrawStretched(*this, dest, rect, pattern, Opaque{});
  } else {
    DrawStretched(*this, dest, rect, pattern, BlendWeighted(alpha));
  }
}

// Negative widths or heights draw nothing: the scaled pattern (0..width, 0..height) is empty.
void ImageItem::DrawImageRotated(Surface& dest, int x, int y, int width_, int height_,
                                 int pattern, double centerX, double centerY, int angle) const {
  if (width_ <= 0 || height_ <= 0) return;
  PatternArea area;
  if (!FindPattern(*this, pattern, area) || !SurfaceUsable(dest)) return;
  const double cxReal = std::trunc(centerX * width_);
  const double cyReal = std::trunc(centerY * height_);
  // A centre far outside the picture (or not a number) cannot put anything on the surface.
  constexpr double kFar = 1e9;
  if (!(std::fabs(cxReal) < kFar) || !(std::fabs(cyReal) < kFar)) return;

  Turn turn;
  turn.cx = static_cast<std::int64_t>(cxReal);
  turn.cy = static_cast<std::int64_t>(cyReal);
  turn.angle = angle % 256;
  if (turn.angle < 0) turn.angle += 256;
  turn.width = width_;
  turn.height = height_;
  turn.patternWidth = area.width;
  turn.patternHeight = area.height;
  turn.stride = width;
  const bool scaled = width_ != area.width || height_ != area.height;

  // Unturned and unscaled, every target pixel (x - cx + u, y - cy + v) takes source (u, v):
  // exactly the plain copy with its corner there.
  if (turn.angle == 0 && !scaled) {
    const std::int64_t left = x - turn.cx;
    const std::int64_t top = y - turn.cy;
    if (left >= INT_MIN && left <= INT_MAX && top >= INT_MIN && top <= INT_MAX) {
      DrawImage(dest, static_cast<int>(left), static_cast<int>(top), pattern);
      return;
    }
  }

  TurnCosSin(turn.angle, turn.c, turn.s);
  // Bounding box of the four turned corners of the scaled pattern.
  turn.left = INT64_MAX;
  turn.right = INT64_MIN;
  turn.top = INT64_MAX;
  turn.bottom = INT64_MIN;
  for (int corner = 0; corner < 4; ++corner) {
    const double du = static_cast<double>(((corner & 1) != 0 ? width_ : 0) - turn.cx);
    const double dv = static_cast<double>(((corner & 2) != 0 ? height_ : 0) - turn.cy);
    const std::int64_t px = static_cast<std::int64_t>(std::trunc(du * turn.c - dv * turn.s));
    const std::int64_t py = static_cast<std::int64_t>(std::trunc(du * turn.s + dv * turn.c));
    turn.left = std::min(turn.left, px);
    turn.right = std::max(turn.right, px);
    turn.top = std::min(turn.top, py);
    turn.bottom = std::max(turn.bottom, py);
  }
  // The part of it on the surface.
  const std::int64_t minX = std::max<std::int64_t>(x + turn.left, 0);
  const std::int64_t minY = std::max<std::int64_t>(y + turn.top, 0);
  const std::int64_t maxX = std::min<std::int64_t>(x + turn.right, dest.width - 1);
  const std::int64_t maxY = std::min<std::int64_t>(y + turn.bottom, dest.height - 1);
  if (minX > maxX || minY > maxY) return;

  const std::uint32_t* const origin =
      pixels.data() + static_cast<std::size_t>(area.top) * width + area.left;
  const std::uint32_t key = transparentColor & kRgbMask;
  const std::int64_t boxWidth = turn.right - turn.left + 1;
  const std::int64_t boxHeight = turn.bottom - turn.top + 1;
  const bool mappable = boxWidth <= kTurnMapPixels && boxHeight <= kTurnMapPixels &&
                        boxWidth * boxHeight <= kTurnMapPixels &&
                        pixels.size() < static_cast<std::size_t>(INT32_MAX);
  if (mappable) {
    const TurnMap* map = nullptr;
    for (const std::shared_ptr<const TurnMap>& m : turnMaps_) {
      if (MapFits(*m, turn)) {
        map = m.get();
        break;
      }
    }
    if (map == nullptr) {
      if (turnMaps_.size() >= kTurnMaps) turnMaps_.erase(turnMaps_.begin());
      turnMaps_.push_back(BuildTurnMap(turn));
      map = turnMaps_.back().get();
    }
    DrawTurnMap(*map, dest, x, y, origin, transparent, key);
    return;
  }

  // Too big to keep: the same computation, straight onto the visible rows and columns.
  ForEachTurnedRow(turn, minY - y, maxY - y, minX - x, maxX - x,
                   [&](std::int64_t row, std::int64_t lo, std::int64_t hi, double dySin, double dyCos) {
                     std::uint32_t* const dst = dest.Row(static_cast<int>(y + row));
                     for (std::int64_t t = lo; t <= hi; ++t) {
                       const std::uint32_t p = origin[turn.SourceOffset(t, dySin, dyCos)] & kRgbMask;
                       if (!(transparent && p == key)) dst[x + t] = p;
                     }
                   });
}

const ImageItem& ImageList::Item(int index) const {
  if (index < 0 || index >= Count())
    throw GameError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<std::size_t>(index)];
}

void ImageList::Prepare(bool prepared) {
  prepared_ = prepared;
  for (ImageItem& item : items_) {
    item.prepared = prepared;
    // Preparing cuts the patterns: here, finding the spans each pattern row copies.
    if (prepared) item.FindCopySpans();
  }
}

namespace {

// The system's description of an error, without the trailing blanks and full stops that
// some systems end it with (the message adds its own).
std::string SystemReason(int error) {
  std::string reason = std::strerror(error);
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.' ||
                             reason.back() == '\t' || reason.back() == '\n'))
    reason.pop_back();
  return reason;
}

std::string FullPath(const std::string& file) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(file, ec);
  if (ec) return file;
  return full.lexically_normal().string();
}

// Closes the file however the load ends.
struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

void LoadImageList(ImageList& list, const std::string& file) {
  const std::string path = FullPath(file);
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    const int error = errno;
    throw GameError("Cannot open file \"" + path + "\". " + SystemReason(error));
  }
  FileCloser closer{f};

  list.Items().clear();

  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
    if (got > 0) {
      if (bytes.size() + got > kMaxListFileSize)
        throw GameError("Invalid image list file \"" + path + "\": larger than " +
                        std::to_string(kMaxListFileSize >> 20) + " MiB");
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (got < sizeof chunk) {
      if (std::ferror(f) != 0) {
        const int error = errno;
        throw GameError("Cannot read file \"" + path + "\". " + SystemReason(error));
      }
      break;
    }
  }

  list.Items() = ParseDxg(bytes.data(), bytes.size(), path);
  // A list attached to a running display is prepared at once; otherwise when it starts.
  list.Prepare(list.Prepared());
}

}  // namespace tamsor::media
