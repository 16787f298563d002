// drawing_diff_test.cpp: the fast drawing operations against plain per-pixel versions written
// straight from the rules, on many random items, patterns, rectangles, alphas and turns.
//
// The plain versions divide for every sample and test every pixel; the turned one is the
// straightforward loop over the whole bounding box that the game's turn is defined by. Every
// pixel of every draw must agree, including the untouched ones around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "media/image.h"
#include "media/surface.h"

namespace tamsor::media {
namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFFu;

// ---- the plain versions ----

struct Area {
  bool ok = false;
  std::int64_t left = 0, top = 0, width = 0, height = 0;
};

// Rule 1 and the pattern grid, from the settings.
Area PlainPattern(const ImageItem& item, int pattern) {
  Area a;
  const std::int64_t pw = item.patternWidth != 0 ? item.patternWidth : item.width;
  const std::int64_t ph = item.patternHeight != 0 ? item.patternHeight : item.height;
  if (!item.prepared || pattern < 0 || item.width <= 0 || item.height <= 0 || pw <= 0 || ph <= 0 ||
      item.skipWidth < 0 || item.skipHeight < 0 ||
      item.pixels.size() != static_cast<std::size_t>(item.width) * item.height)
    return a;
  const std::int64_t columns = (item.width + std::int64_t{item.skipWidth}) / (pw + item.skipWidth);
  const std::int64_t rows = (item.height + std::int64_t{item.skipHeight}) / (ph + item.skipHeight);
  if (pattern >= columns * rows) return a;
  a.ok = true;
  a.left = pattern % columns * (pw + item.skipWidth);
  a.top = pattern / columns * (ph + item.skipHeight);
  a.width = pw;
  a.height = ph;
  return a;
}

std::uint32_t Source(const ImageItem& item, const Area& a, std::int64_t u, std::int64_t v) {
  return item.pixels[static_cast<std::size_t>((a.top + v) * item.width + a.left + u)] & kRgb;
}

bool Keyed(const ImageItem& item, std::uint32_t s) {
  return item.transparent && s == (item.transparentColor & kRgb);
}

bool OnSurface(const Surface& dest, std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < dest.width && y < dest.height;
}

void PlainCopy(const ImageItem& item, Surface& dest, int x, int y, int pattern) {
  const Area a = PlainPattern(item, pattern);
  if (!a.ok) return;
  for (std::int64_t v = 0; v < a.height; ++v)
    for (std::int64_t u = 0; u < a.width; ++u) {
      const std::int64_t tx = std::int64_t{x} + u;
      const std::int64_t ty = std::int64_t{y} + v;
      if (!OnSurface(dest, tx, ty)) continue;
      const std::uint32_t s = Source(item, a, u, v);
      if (!Keyed(item, s)) dest.Row(static_cast<int>(ty))[tx] = s;
    }
}

std::uint32_t Channel(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The stretched draws, one channel at a time.
template <typename Rule>
void PlainStretch(const ImageItem& item, Surface& dest, Rect r, int pattern, int alpha, Rule rule) {
  if (alpha <= 0 || r.left >= r.right || r.top >= r.bottom) return;
  const Area a = PlainPattern(item, pattern);
  if (!a.ok) return;
  const std::int64_t w = std::int64_t{r.right} - r.left;
  const std::int64_t h = std::int64_t{r.bottom} - r.top;
  // Only the part on the surface: the rectangle may be nearly the whole int range.
  const std::int64_t i0 = std::max<std::int64_t>(0, -std::int64_t{r.left});
  const std::int64_t i1 = std::min<std::int64_t>(w, dest.width - std::int64_t{r.left});
  const std::int64_t j0 = std::max<std::int64_t>(0, -std::int64_t{r.top});
  const std::int64_t j1 = std::min<std::int64_t>(h, dest.height - std::int64_t{r.top});
  for (std::int64_t j = j0; j < j1; ++j)
    for (std::int64_t i = i0; i < i1; ++i) {
      const std::uint32_t s = Source(item, a, i * a.width / w, j * a.height / h);
      if (Keyed(item, s)) continue;
      std::uint32_t& d = dest.Row(static_cast<int>(r.top + j))[r.left + i];
      std::uint32_t out = 0;
      for (const int shift : {16, 8, 0})
        out |= rule(Channel(s, shift), Channel(d, shift), alpha) << shift;
      d = out;
    }
}

std::uint32_t AddChannel(std::uint32_t s, std::uint32_t d, int alpha) {
  const std::uint32_t add = alpha >= 255 ? s : static_cast<std::uint32_t>(s * alpha / 256);
  return std::min<std::uint32_t>(255, d + add);
}

std::uint32_t BlendChannel(std::uint32_t s, std::uint32_t d, int alpha) {
  if (alpha >= 255) return s;
  const int diff = (static_cast<int>(s) - static_cast<int>(d)) * alpha;
  // floor(diff / 256), also below zero
  const int step = diff >= 0 ? diff / 256 : -((-diff + 255) / 256);
  return static_cast<std::uint32_t>(static_cast<int>(d) + step);
}

// The turned draw as first written: every pixel of the clipped bounding box is turned back
// into the picture and tested.
void PlainTurn(const ImageItem& item, Surface& dest, int x, int y, int width, int height,
               int pattern, double centerX, double centerY, int angle) {
  if (width <= 0 || height <= 0) return;
  const Area a = PlainPattern(item, pattern);
  if (!a.ok) return;
  const double cxReal = std::trunc(centerX * width);
  const double cyReal = std::trunc(centerY * height);
  if (!(std::fabs(cxReal) < 1e9) || !(std::fabs(cyReal) < 1e9)) return;
  const std::int64_t cx = static_cast<std::int64_t>(cxReal);
  const std::int64_t cy = static_cast<std::int64_t>(cyReal);
  int turn = angle % 256;
  if (turn < 0) turn += 256;
  double c = 1;
  double s = 0;
  switch (turn) {
    case 0: break;
    case 64:
      c = 0;
      s = 1;
      break;
    case 128:
      c = -1;
      s = 0;
      break;
    case 192:
      c = 0;
      s = -1;
      break;
    default:
      c = std::cos(turn * (2.0 * std::numbers::pi / 256.0));
      s = std::sin(turn * (2.0 * std::numbers::pi / 256.0));
  }
  std::int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
  for (int corner = 0; corner < 4; ++corner) {
    const double du = static_cast<double>(((corner & 1) != 0 ? width : 0) - cx);
    const double dv = static_cast<double>(((corner & 2) != 0 ? height : 0) - cy);
    const std::int64_t px = x + static_cast<std::int64_t>(std::trunc(du * c - dv * s));
    const std::int64_t py = y + static_cast<std::int64_t>(std::trunc(du * s + dv * c));
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  minX = std::max<std::int64_t>(minX, 0);
  minY = std::max<std::int64_t>(minY, 0);
  maxX = std::min<std::int64_t>(maxX, dest.width - 1);
  maxY = std::min<std::int64_t>(maxY, dest.height - 1);
  for (std::int64_t ty = minY; ty <= maxY; ++ty) {
    const double dy = static_cast<double>(ty - y);
    for (std::int64_t tx = minX; tx <= maxX; ++tx) {
      const double dx = static_cast<double>(tx - x);
      const std::int64_t u = cx + static_cast<std::int64_t>(dx * c + dy * s);
      const std::int64_t v = cy + static_cast<std::int64_t>(dy * c - dx * s);
      if (u < 0 || v < 0 || u >= width || v >= height) continue;
      const std::uint32_t p = Source(item, a, u * a.width / width, v * a.height / height);
      if (!Keyed(item, p)) dest.Row(static_cast<int>(ty))[tx] = p;
    }
  }
}

// ---- random inputs ----

class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  int In(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  bool Chance(int percent) { return In(0, 99) < percent; }
  double Real(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(engine_);
  }

 private:
  std::mt19937 engine_;
};

constexpr std::uint32_t kKey = 0xFF00FF;

// A random item: patterns with gaps or without, the key in blobs and specks or not at all,
// and now and then a stray top byte in the pixels.
ImageItem RandomItem(Random& r) {
  ImageItem item;
  const int pw = r.In(1, 40);
  const int ph = r.In(1, 40);
  const int sw = r.Chance(50) ? 0 : r.In(0, 3);
  const int sh = r.Chance(50) ? 0 : r.In(0, 3);
  const int columns = r.In(1, 4);
  const int rows = r.In(1, 3);
  item.width = columns * pw + (columns - 1) * sw + r.In(0, 2);
  item.height = rows * ph + (rows - 1) * sh + r.In(0, 2);
  item.patternWidth = columns == 1 && r.Chance(50) ? 0 : pw;
  item.patternHeight = rows == 1 && r.Chance(50) ? 0 : ph;
  if (item.patternWidth == 0 && item.width != pw) item.patternWidth = pw;
  if (item.patternHeight == 0 && item.height != ph) item.patternHeight = ph;
  item.skipWidth = sw;
  item.skipHeight = sh;
  item.transparent = r.Chance(60);
  item.transparentColor = r.Chance(80) ? kKey : 0x000000;
  const int keyShare = r.In(0, 3) * 25;
  const bool strayTops = r.Chance(15);
  item.pixels.resize(static_cast<std::size_t>(item.width) * item.height);
  for (std::size_t i = 0; i < item.pixels.size(); ++i) {
    const bool blob = (i / 7 + i / static_cast<std::size_t>(item.width) / 5) % 4 == 0;
    std::uint32_t p = static_cast<std::uint32_t>(r.In(0, 0xFFFFFF));
    if (r.Chance(10)) p = r.Chance(50) ? 0xFFFFFF : 0x000000;
    if ((blob && r.Chance(keyShare + 20)) || r.Chance(keyShare / 5)) p = kKey;
    if (strayTops && r.Chance(30)) p |= static_cast<std::uint32_t>(r.In(1, 255)) << 24;
    item.pixels[i] = p;
  }
  item.prepared = true;
  return item;
}

Surface RandomSurface(Random& r, int w, int h) {
  Surface s;
  s.Reset(w, h);
  for (std::uint32_t& p : s.pixels) {
    p = static_cast<std::uint32_t>(r.In(0, 0xFFFFFF));
    if (r.Chance(10)) p = r.Chance(50) ? 0xFFFFFF : 0;
    if (r.Chance(3)) p |= 0x7F000000u;  // a stray top byte the draws must keep or clear
  }
  return s;
}

int RandomPattern(Random& r, const ImageItem& item) {
  const int count = item.PatternCount();
  if (r.Chance(8)) return r.Chance(50) ? -1 - r.In(0, 3) : count + r.In(0, 3);
  return r.In(0, std::max(0, count - 1));
}

int RandomCoordinate(Random& r, int extent) {
  if (r.Chance(4)) return r.Chance(50) ? INT_MIN + r.In(0, 100) : INT_MAX - r.In(0, 100);
  return r.In(-60, extent + 20);
}

Rect RandomRect(Random& r, int w, int h) {
  if (r.Chance(5)) {
    // huge, or empty and inverted
    if (r.Chance(50))
      return {INT_MIN + r.In(0, 9), INT_MIN + r.In(0, 9), INT_MAX - r.In(0, 9),
              INT_MAX - r.In(0, 9)};
    const int x = r.In(0, w);
    const int y = r.In(0, h);
    return {x, y, x - r.In(0, 5), y + r.In(-5, 5)};
  }
  const int left = r.In(-50, w + 5);
  const int top = r.In(-50, h + 5);
  const int rw = r.Chance(30) ? r.In(1, 6) : r.In(1, 3 * w / 2);
  const int rh = r.Chance(30) ? r.In(1, 6) : r.In(1, 3 * h / 2);
  return {left, top, left + rw, top + rh};
}

int RandomAlpha(Random& r) {
  if (r.Chance(10)) return r.Chance(50) ? 255 : 254;
  if (r.Chance(5)) return r.Chance(50) ? INT_MIN : INT_MAX;
  return r.In(-300, 600);
}

// "" when the surfaces agree, else where and how they first differ.
std::string FirstDifference(const Surface& fast, const Surface& plain) {
  if (fast.pixels == plain.pixels) return "";
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x)
      if (fast.At(x, y) != plain.At(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d,%d): fast %08X, plain %08X", x, y, fast.At(x, y),
                      plain.At(x, y));
        return text;
      }
  return "";
}

// The same item through a list, whose preparing finds the copy spans, and as it is.
struct Pair {
  ImageItem bare;
  ImageList list;
  const ImageItem& Prepared() const { return list.Item(0); }
};

Pair MakePair(Random& r) {
  Pair p;
  p.bare = RandomItem(r);
  p.list.Items().push_back(p.bare);
  p.list.Prepare(true);
  return p;
}

constexpr int kRounds = 400;

TEST(DrawingDiff, CopyMatchesThePlainCopy) {
  Random r(1);
  for (int round = 0; round < kRounds; ++round) {
    const Pair items = MakePair(r);
    const Surface start = RandomSurface(r, r.In(1, 90), r.In(1, 70));
    for (int draw = 0; draw < 6; ++draw) {
      const int x = RandomCoordinate(r, start.width);
      const int y = RandomCoordinate(r, start.height);
      const int pattern = RandomPattern(r, items.bare);
      Surface plain = start;
      PlainCopy(items.bare, plain, x, y, pattern);
      for (const ImageItem* item : {&items.bare, &items.Prepared()}) {
        Surface fast = start;
        item->DrawImage(fast, x, y, pattern);
        ASSERT_EQ(FirstDifference(fast, plain), "")
            << "round " << round << " at " << x << "," << y << " pattern " << pattern
            << (item == &items.bare ? " (no spans)" : " (spans)");
      }
    }
  }
}

TEST(DrawingDiff, StretchesMatchThePlainBlends) {
  Random r(2);
  for (int round = 0; round < kRounds; ++round) {
    const Pair items = MakePair(r);
    const Surface start = RandomSurface(r, r.In(1, 90), r.In(1, 70));
    for (int draw = 0; draw < 6; ++draw) {
      const Rect rect = RandomRect(r, start.width, start.height);
      const int pattern = RandomPattern(r, items.bare);
      const int alpha = RandomAlpha(r);
      Surface plainAdd = start;
      PlainStretch(items.bare, plainAdd, rect, pattern, alpha, AddChannel);
      Surface plainBlend = start;
      PlainStretch(items.bare, plainBlend, rect, pattern, alpha, BlendChannel);
      Surface add = start;
      items.Prepared().DrawImageAdd(add, rect, pattern, alpha);
      Surface blend = start;
      items.Prepared().DrawImageAlpha(blend, rect, pattern, alpha);
      const auto where = [&] {
        return testing::Message() << "round " << round << " rect " << rect.left << "," << rect.top
                                  << "," << rect.right << "," << rect.bottom << " pattern "
                                  << pattern << " alpha " << alpha;
      };
      ASSERT_EQ(FirstDifference(add, plainAdd), "") << where() << " (add)";
      ASSERT_EQ(FirstDifference(blend, plainBlend), "") << where() << " (blend)";
    }
  }
}

TEST(DrawingDiff, TurnsMatchThePlainTurn) {
  Random r(3);
  for (int round = 0; round < kRounds; ++round) {
    const Pair items = MakePair(r);
    const Surface start = RandomSurface(r, r.In(1, 120), r.In(1, 100));
    for (int draw = 0; draw < 8; ++draw) {
      const int pattern = RandomPattern(r, items.bare);
      const int pw = items.bare.PatternWidth();
      const int ph = items.bare.PatternHeight();
      // Mostly unscaled like the tray's pieces, else any size, now and then a degenerate one.
      int w = pw;
      int h = ph;
      if (r.Chance(40)) {
        w = r.In(1, 3 * pw + 5);
        h = r.Chance(50) ? w : r.In(1, 3 * ph + 5);
      }
      if (r.Chance(3)) w = r.In(-3, 0);
      int angle = r.In(-300, 600);
      if (r.Chance(30)) angle = r.In(-5, 5);
      if (r.Chance(10)) angle = 64 * r.In(-4, 4);
      double cxf = 0.5;
      double cyf = 0.5;
      if (r.Chance(40)) {
        cxf = r.Real(-1.5, 2.5);
        cyf = r.Real(-1.5, 2.5);
      }
      const int x = r.Chance(5) ? RandomCoordinate(r, start.width) : r.In(-40, start.width + 40);
      const int y = r.Chance(5) ? RandomCoordinate(r, start.height) : r.In(-40, start.height + 40);
      Surface plain = start;
      PlainTurn(items.bare, plain, x, y, w, h, pattern, cxf, cyf, angle);
      // Twice: the second draw of a turn looks up the pixels the first one worked out.
      for (int again = 0; again < 2; ++again) {
        Surface fast = start;
        items.Prepared().DrawImageRotated(fast, x, y, w, h, pattern, cxf, cyf, angle);
        ASSERT_EQ(FirstDifference(fast, plain), "")
            << "round " << round << " at " << x << "," << y << " size " << w << "x" << h
            << " pattern " << pattern << " centre " << cxf << "," << cyf << " angle " << angle
            << (again == 1 ? " (drawn again)" : "");
      }
    }
  }
}

// The game's own turns: 90 x 90 pieces of a keyed sheet, every rocking angle, all over and
// off the edges of the 800 x 600 surface.
TEST(DrawingDiff, TrayPiecesAtEveryRockingAngle) {
  Random r(4);
  ImageList sheet;
  ImageItem item;
  item.width = 270;
  item.height = 180;
  item.patternWidth = 90;
  item.patternHeight = 90;
  item.transparent = true;
  item.transparentColor = kKey;
  item.pixels.resize(static_cast<std::size_t>(item.width) * item.height);
  for (int y = 0; y < item.height; ++y)
    for (int x = 0; x < item.width; ++x) {
      // a round piece in every cell, keyed around it
      const int u = x % 90 - 45;
      const int v = y % 90 - 45;
      item.pixels[static_cast<std::size_t>(y) * item.width + x] =
          u * u + v * v < 30 * 30 ? static_cast<std::uint32_t>(r.In(0, 0xFFFFFE)) : kKey;
    }
  sheet.Items().push_back(item);
  sheet.Prepare(true);
  // Both surfaces take the same draws one after another, over each other's pieces.
  Surface plain = RandomSurface(r, 800, 600);
  Surface fast = plain;
  // The rocking angles, then more turns than the item keeps maps for, then the rocking
  // angles again.
  std::vector<int> angles;
  for (int pass = 0; pass < 2; ++pass) {
    for (int a = -5; a <= 5; ++a) angles.push_back(a);
    if (pass == 0)
      for (int a = 6; a < 250; a += 9) angles.push_back(a);
  }
  for (const int angle : angles) {
    for (int draw = 0; draw < 4; ++draw) {
      const int x = r.In(-50, 850);
      const int y = r.In(-50, 650);
      const int pattern = r.In(0, 5);
      PlainTurn(sheet.Item(0), plain, x, y, 90, 90, pattern, 0.5, 0.5, angle);
      sheet.Item(0).DrawImageRotated(fast, x, y, 90, 90, pattern, 0.5, 0.5, angle);
      ASSERT_EQ(FirstDifference(fast, plain), "") << "angle " << angle << " at " << x << "," << y;
    }
  }
  // The pieces' pixels in a new buffer, or changed where they are and the list prepared again,
  // are turned as they are now, not as the turns kept from before picked them.
  ImageItem& kept = sheet.Items()[0];
  for (int change = 0; change < 2; ++change) {
    std::vector<std::uint32_t> fresh(kept.pixels.size());
    for (std::uint32_t& p : fresh)
      p = r.Chance(30) ? kKey : static_cast<std::uint32_t>(r.In(0, 0xFFFFFE));
    if (change == 0) {
      kept.pixels.swap(fresh);
    } else {
      std::copy(fresh.begin(), fresh.end(), kept.pixels.begin());
      sheet.Prepare(true);
    }
    for (const int angle : {-5, 3}) {
      PlainTurn(sheet.Item(0), plain, 400, 300, 90, 90, 4, 0.5, 0.5, angle);
      sheet.Item(0).DrawImageRotated(fast, 400, 300, 90, 90, 4, 0.5, 0.5, angle);
      ASSERT_EQ(FirstDifference(fast, plain), "") << "change " << change << " angle " << angle;
    }
  }
}

// Spans are found when the list is prepared; pixels changed afterwards in a new buffer, or
// settings changed, are drawn as they are now.
TEST(DrawingDiff, CopiesFollowChangesMadeAfterPreparing) {
  Random r(5);
  for (int round = 0; round < 50; ++round) {
    ImageList list;
    list.Items().push_back(RandomItem(r));
    list.Prepare(true);
    ImageItem& item = list.Items()[0];
    switch (round % 3) {
      case 0: {
        std::vector<std::uint32_t> fresh(item.pixels.size());
        for (std::uint32_t& p : fresh)
          p = r.Chance(40) ? kKey : static_cast<std::uint32_t>(r.In(0, 0xFFFFFF));
        item.pixels.swap(fresh);
        break;
      }
      case 1: item.transparent = !item.transparent; break;
      default: item.transparentColor ^= 0x000101; break;
    }
    const Surface start = RandomSurface(r, 60, 50);
    for (int pattern = 0; pattern < item.PatternCount(); ++pattern) {
      Surface plain = start;
      PlainCopy(item, plain, 3, 2, pattern);
      Surface fast = start;
      item.DrawImage(fast, 3, 2, pattern);
      ASSERT_EQ(FirstDifference(fast, plain), "") << "round " << round << " pattern " << pattern;
    }
  }
}

}  // namespace
}  // namespace tamsor::media
