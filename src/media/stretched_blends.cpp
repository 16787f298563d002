// stretched_blends.cpp: the stretched draws, added (DrawImageAdd) and blended
// (DrawImageAlpha). They keep the exact arithmetic of their rules: the stretches step their
// sampling in whole numbers and blend four pixels at a time (eight with AVX2, chosen at run
// time).
#include <algorithm>
#include <cstdint>

#include "media/held_draws.h"
#include "media/image.h"
#include "media/pattern_area.h"

namespace tamsor::media {

namespace {

// Stretches sample the source through a table of columns built for this many target columns
// at a time (on the stack; the frame allocates nothing).
constexpr int kColumnChunk = 512;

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

// Whether this processor has AVX2, for the eight-pixel steps.
bool HasEights() {
#if TAMSOR_IMAGE_AVX2
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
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
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), a),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), b)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), a),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), b)),
                                      8);
    return _mm_packus_epi16(lo, hi);
  }
#endif
#if TAMSOR_IMAGE_AVX2
  TAMSOR_AVX2 __m256i Eight(__m256i s, __m256i d) const {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a8 = _mm256_set1_epi16(static_cast<short>(weight));
    const __m256i b8 = _mm256_set1_epi16(static_cast<short>(256 - weight));
    const __m256i lo =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), a8),
                                           _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), b8)),
                          8);
    const __m256i hi =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), a8),
                                           _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), b8)),
                          8);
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
                              const std::int32_t* columns, int n, std::uint32_t key,
                              const Rule& rule) {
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
      const std::uint32_t* src =
          origin + static_cast<std::size_t>(sy.Index()) * item.width + firstColumn;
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

}  // namespace

namespace {

DrawCall StretchCall(DrawCall::Kind kind, const ImageItem* item, Rect rect, int pattern,
                     int alpha) {
  DrawCall call;
  call.kind = kind;
  call.item = item;
  call.itemStamp = item->stamp.Value();
  call.pattern = pattern;
  call.rect = rect;
  call.alpha = alpha;
  return call;
}

}  // namespace

void ImageItem::DrawImageAdd(Surface& dest, Rect rect, int pattern, int alpha) const {
  if (dest.held != nullptr || dest.drawLog != nullptr) [[unlikely]] {
    if (HoldOrLog(dest, StretchCall(DrawCall::kAdd, this, rect, pattern, alpha))) return;
  }
  dest.picture = 0;
  if (alpha <= 0) return;
  if (alpha >= 255) {
    DrawStretched(*this, dest, rect, pattern, AddFull{});
  } else {
    DrawStretched(*this, dest, rect, pattern, AddWeighted(alpha));
  }
}

void ImageItem::DrawImageAlpha(Surface& dest, Rect rect, int pattern, int alpha) const {
  if (dest.held != nullptr || dest.drawLog != nullptr) [[unlikely]] {
    if (HoldOrLog(dest, StretchCall(DrawCall::kAlpha, this, rect, pattern, alpha))) return;
  }
  dest.picture = 0;
  if (alpha <= 0) return;
  if (alpha >= 255) {
    DrawStretched(*this, dest, rect, pattern, Opaque{});
  } else {
    DrawStretched(*this, dest, rect, pattern, BlendWeighted(alpha));
  }
}

}  // namespace tamsor::media
