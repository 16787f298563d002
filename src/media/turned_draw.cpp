// turned_draw.cpp: the turned draw (DrawImageRotated) and its cache of turns. For each target
// row it finds the exact run of pixels whose inverse image lies inside the picture, and keeps
// the source offsets of every turn it draws, so a rocking piece looks its pixels up.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "media/held_draws.h"
#include "media/image.h"
#include "media/pattern_area.h"
#include "media/turn_angles.h"

namespace tamsor::media {

namespace {

// cos and sin of a turn of a/256 (0..255), the same on every platform.
void TurnCosSin(int a, double& c, double& s) {
  c = kTurnAngles[a].cos;
  s = kTurnAngles[a].sin;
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
  std::int64_t left = lo - 1;   // pred false here (or before the range)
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
    hi = std::min(hi,
                  FirstTrue(from, to, reach(b + 1), [&](std::int64_t t) { return f(t) > b; }) - 1);
  } else {
    lo = std::max(lo, FirstTrue(from, to, reach(b), [&](std::int64_t t) { return f(t) <= b; }));
    hi = std::min(hi,
                  FirstTrue(from, to, reach(a - 1), [&](std::int64_t t) { return f(t) < a; }) - 1);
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

// Which pattern's pixels a slot of TurnedPatterns holds: those `origin` picks through `map`, in
// the map's order, for the item as it was when they were picked.
struct TurnedPattern {
  std::shared_ptr<const TurnMap> map;
  const std::uint32_t* origin = nullptr;
  const std::uint32_t* pixelsAt = nullptr;
  std::size_t pixelCount = 0;
  std::uint64_t stamp = 0;
};

// Slots of `slot` pixels each in one block: kept[i] says what slot i holds.
struct TurnedPatterns {
  std::size_t slot = 0;
  std::vector<TurnedPattern> kept;
  std::vector<std::uint32_t> pool;
  // The slot a new pattern takes once every slot holds one.
  std::size_t next = 0;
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
  ForEachTurnedRow(
      turn, turn.top, turn.bottom, turn.left, turn.right,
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

// n target pixels from `from` (keyed ones leave the target as it was), picked by a turn map
// beforehand.
void KeyedRow(std::uint32_t* dst, const std::uint32_t* from, std::int64_t n, bool keyed,
              std::uint32_t key) {
  std::int64_t i = 0;
#if TAMSOR_IMAGE_SSE2
  const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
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
    const std::uint32_t p = from[i];
    dst[i] = keyed && p == key ? dst[i] : p;
  }
}

// The most pixels the box of a turn of `map`'s size about its centre can hold at any angle: the
// square around the circle through its farthest corner.
std::size_t LargestTurnBox(const TurnMap& map) {
  const double dx = static_cast<double>(std::max(map.cx, map.width - map.cx));
  const double dy = static_cast<double>(std::max(map.cy, map.height - map.cy));
  const double side = 2.0 * std::ceil(std::hypot(dx, dy)) + 3.0;
  return static_cast<std::size_t>(std::min(side * side, static_cast<double>(kTurnMapPixels)));
}

// The pixels that `origin` (a pattern of `item`) picks through `map`, picked once and kept.
const std::uint32_t* TurnedPixels(std::shared_ptr<TurnedPatterns>& patterns, std::size_t capacity,
                                  const std::shared_ptr<const TurnMap>& map,
                                  const std::uint32_t* origin, const ImageItem& item) {
  const std::size_t count = map->offsets.size();
  if (!patterns || patterns->slot < count) {
    // Every slot made at once, each large enough for this size turned to any angle; a larger
    // turn makes them again.
    auto made = std::make_shared<TurnedPatterns>();
    made->slot = std::max(count, LargestTurnBox(*map));
    made->kept.reserve(capacity);
    made->pool.resize(capacity * made->slot);
    patterns = std::move(made);
  }
  TurnedPatterns& p = *patterns;
  const std::uint64_t stamp = item.stamp.Value();
  for (std::size_t i = 0; i < p.kept.size(); ++i) {
    const TurnedPattern& t = p.kept[i];
    if (t.map == map && t.origin == origin && t.stamp == stamp &&
        t.pixelsAt == item.pixels.data() && t.pixelCount == item.pixels.size())
      return p.pool.data() + i * p.slot;
  }
  std::size_t i = p.kept.size();
  if (i < capacity) {
    p.kept.emplace_back();
  } else {
    i = p.next;
    p.next = (p.next + 1) % capacity;
  }
  p.kept[i] = TurnedPattern{map, origin, item.pixels.data(), item.pixels.size(), stamp};
  std::uint32_t* const pixels = p.pool.data() + i * p.slot;
  for (std::size_t k = 0; k < count; ++k) pixels[k] = origin[map->offsets[k]] & kRgbMask;
  return pixels;
}

void DrawTurnedPixels(const TurnMap& map, const std::uint32_t* pixels, Surface& dest,
                      std::int64_t x, std::int64_t y, bool keyed, std::uint32_t key) {
  const std::int64_t rows = static_cast<std::int64_t>(map.rowLeft.size());
  const std::int64_t firstRow = std::max<std::int64_t>(0, -(y + map.top));
  const std::int64_t lastRow = std::min<std::int64_t>(rows, dest.height - (y + map.top));
  for (std::int64_t k = firstRow; k < lastRow; ++k) {
    const std::int64_t left = x + map.rowLeft[k];
    const std::int64_t from = std::max<std::int64_t>(0, -left);
    const std::int64_t to = std::min<std::int64_t>(map.rowCount[k], dest.width - left);
    if (from >= to) continue;
    KeyedRow(dest.Row(static_cast<int>(y + map.top + k)) + (left + from),
             pixels + map.rowStart[k] + from, to - from, keyed, key);
  }
}

// The call, for the surface's log (tests and the review sheets read it) or its held draws.
DrawCall TurnedDrawCall(const ImageItem& item, int x, int y, int scaledWidth, int scaledHeight,
                        int pattern, double centerX, double centerY, int angle) {
  DrawCall call;
  call.kind = DrawCall::kRotated;
  call.item = &item;
  call.itemStamp = item.stamp.Value();
  call.pattern = pattern;
  call.x = x;
  call.y = y;
  call.width = scaledWidth;
  call.height = scaledHeight;
  call.centerX = centerX;
  call.centerY = centerY;
  call.angle = angle;
  return call;
}

// The turn of pattern `area` scaled to scaledWidth x scaledHeight, turned by `angle` about
// (centerX, centerY) given as parts of that size, in a picture `stride` pixels wide: all but
// its sine, cosine and box. False when the centre lies so far outside the picture (or is not a
// number) that nothing can reach a surface.
bool MakeTurn(const PatternArea& area, std::int64_t stride, int scaledWidth, int scaledHeight,
              double centerX, double centerY, int angle, Turn& turn) {
  const double cxReal = std::trunc(centerX * scaledWidth);
  const double cyReal = std::trunc(centerY * scaledHeight);
  constexpr double kFar = 1e9;
  if (!(std::fabs(cxReal) < kFar) || !(std::fabs(cyReal) < kFar)) return false;
  turn.cx = static_cast<std::int64_t>(cxReal);
  turn.cy = static_cast<std::int64_t>(cyReal);
  turn.angle = angle % 256;
  if (turn.angle < 0) turn.angle += 256;
  turn.width = scaledWidth;
  turn.height = scaledHeight;
  turn.patternWidth = area.width;
  turn.patternHeight = area.height;
  turn.stride = stride;
  return true;
}

// Unturned and unscaled, every target pixel (x - cx + u, y - cy + v) takes source (u, v):
// exactly the plain copy with its corner there. Draws it so and returns true when the turn is
// such a copy (and its corner fits an int).
bool DrawAsPlainCopy(const ImageItem& item, const Turn& turn, Surface& dest, std::int64_t x,
                     std::int64_t y, int pattern) {
  if (turn.angle != 0 || turn.width != turn.patternWidth || turn.height != turn.patternHeight)
    return false;
  const std::int64_t left = x - turn.cx;
  const std::int64_t top = y - turn.cy;
  if (left < INT_MIN || left > INT_MAX || top < INT_MIN || top > INT_MAX) return false;
  // One call, logged once: the copy it becomes is not logged again.
  std::vector<DrawCall>* const log = std::exchange(dest.drawLog, nullptr);
  item.DrawImage(dest, static_cast<int>(left), static_cast<int>(top), pattern);
  dest.drawLog = log;
  return true;
}

// The turn's sine and cosine, and the bounding box of the four turned corners of the scaled
// pattern.
void FindTurnBox(Turn& turn) {
  TurnCosSin(turn.angle, turn.c, turn.s);
  turn.left = INT64_MAX;
  turn.right = INT64_MIN;
  turn.top = INT64_MAX;
  turn.bottom = INT64_MIN;
  for (int corner = 0; corner < 4; ++corner) {
    const double du = static_cast<double>(((corner & 1) != 0 ? turn.width : 0) - turn.cx);
    const double dv = static_cast<double>(((corner & 2) != 0 ? turn.height : 0) - turn.cy);
    const std::int64_t px = static_cast<std::int64_t>(std::trunc(du * turn.c - dv * turn.s));
    const std::int64_t py = static_cast<std::int64_t>(std::trunc(du * turn.s + dv * turn.c));
    turn.left = std::min(turn.left, px);
    turn.right = std::max(turn.right, px);
    turn.top = std::min(turn.top, py);
    turn.bottom = std::max(turn.bottom, py);
  }
}

// Whether the turn is small enough to keep as a map, its offsets in 32 bits.
bool Mappable(const Turn& turn, std::size_t pixelCount) {
  const std::int64_t boxWidth = turn.right - turn.left + 1;
  const std::int64_t boxHeight = turn.bottom - turn.top + 1;
  return boxWidth <= kTurnMapPixels && boxHeight <= kTurnMapPixels &&
         boxWidth * boxHeight <= kTurnMapPixels && pixelCount < static_cast<std::size_t>(INT32_MAX);
}

// The map of the turn from `maps`, or built and kept there, the oldest making way when
// `capacity` are kept already.
const std::shared_ptr<const TurnMap>& CachedTurnMap(
    std::vector<std::shared_ptr<const TurnMap>>& maps, std::size_t capacity, const Turn& turn) {
  for (const std::shared_ptr<const TurnMap>& m : maps) {
    if (MapFits(*m, turn)) return m;
  }
  if (maps.size() >= capacity) maps.erase(maps.begin());
  maps.push_back(BuildTurnMap(turn));
  return maps.back();
}

// A turn too big to keep: the same computation as the map's, straight onto the target rows
// [minY, maxY] and columns [minX, maxX] (surface coordinates, all on the surface).
void DrawTurnDirect(const Turn& turn, Surface& dest, std::int64_t x, std::int64_t y,
                    std::int64_t minX, std::int64_t minY, std::int64_t maxX, std::int64_t maxY,
                    const std::uint32_t* origin, bool keyed, std::uint32_t key) {
  ForEachTurnedRow(
      turn, minY - y, maxY - y, minX - x, maxX - x,
      [&](std::int64_t row, std::int64_t lo, std::int64_t hi, double dySin, double dyCos) {
        std::uint32_t* const dst = dest.Row(static_cast<int>(y + row));
        for (std::int64_t t = lo; t <= hi; ++t) {
          const std::uint32_t p = origin[turn.SourceOffset(t, dySin, dyCos)] & kRgbMask;
          if (!(keyed && p == key)) dst[x + t] = p;
        }
      });
}

}  // namespace

Rect ImageItem::TurnedReach(const Surface& dest, int x, int y, int scaledWidth, int scaledHeight,
                            int pattern, double centerX, double centerY, int angle) const {
  PatternArea area;
  Turn turn;
  if (scaledWidth <= 0 || scaledHeight <= 0 || !FindPattern(*this, pattern, area) ||
      !MakeTurn(area, width, scaledWidth, scaledHeight, centerX, centerY, angle, turn))
    return Rect{};
  // The plain copy a turn may become lies inside the turned corners' box as well.
  FindTurnBox(turn);
  const auto clamp = [](std::int64_t v, int hi) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, hi));
  };
  return Rect{clamp(x + turn.left, dest.width), clamp(y + turn.top, dest.height),
              clamp(x + turn.right + 1, dest.width), clamp(y + turn.bottom + 1, dest.height)};
}

// Negative widths or heights draw nothing: the scaled pattern (0..width, 0..height) is empty.
void ImageItem::DrawImageRotated(Surface& dest, int x, int y, int scaledWidth, int scaledHeight,
                                 int pattern, double centerX, double centerY, int angle) const {
  if (dest.held != nullptr || dest.drawLog != nullptr) [[unlikely]] {
    if (HoldOrLog(dest, TurnedDrawCall(*this, x, y, scaledWidth, scaledHeight, pattern, centerX,
                                       centerY, angle)))
      return;
  }
  dest.picture = 0;
  if (scaledWidth <= 0 || scaledHeight <= 0) return;
  PatternArea area;
  if (!FindPattern(*this, pattern, area) || !SurfaceUsable(dest)) return;
  Turn turn;
  if (!MakeTurn(area, width, scaledWidth, scaledHeight, centerX, centerY, angle, turn)) return;
  if (DrawAsPlainCopy(*this, turn, dest, x, y, pattern)) return;

  FindTurnBox(turn);
  // The part of it on the surface.
  const std::int64_t minX = std::max<std::int64_t>(x + turn.left, 0);
  const std::int64_t minY = std::max<std::int64_t>(y + turn.top, 0);
  const std::int64_t maxX = std::min<std::int64_t>(x + turn.right, dest.width - 1);
  const std::int64_t maxY = std::min<std::int64_t>(y + turn.bottom, dest.height - 1);
  if (minX > maxX || minY > maxY) return;

  const std::uint32_t* const origin =
      pixels.data() + static_cast<std::size_t>(area.top) * width + area.left;
  const std::uint32_t key = transparentColor & kRgbMask;
  if (Mappable(turn, pixels.size())) {
    const std::shared_ptr<const TurnMap>& map = CachedTurnMap(turnMaps_, kTurnMaps, turn);
    DrawTurnedPixels(*map,
                     TurnedPixels(turnedPatterns_.patterns, kTurnedPatterns, map, origin, *this),
                     dest, x, y, transparent, key);
  } else {
    DrawTurnDirect(turn, dest, x, y, minX, minY, maxX, maxY, origin, transparent, key);
  }
}

}  // namespace tamsor::media
