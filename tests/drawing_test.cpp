// drawing_test.cpp: patterns, the four drawing operations (exact pixels), clipping and list lookup.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "media/game_error.h"
#include "media/image.h"
#include "media/surface.h"
#include "media/turn_angles.h"

namespace tamsor::media {
namespace {

constexpr std::uint32_t kKey = 0xFF00FF;

Surface Canvas(int w, int h, std::uint32_t fill = 0) {
  Surface s;
  s.Reset(w, h);
  std::fill(s.pixels.begin(), s.pixels.end(), fill);
  return s;
}

// A prepared item whose pixel (x, y) is distinct everywhere: 0x00XXYY plus a tag in red.
ImageItem Numbered(int w, int h, std::uint32_t tag = 0x10) {
  ImageItem item;
  item.width = w;
  item.height = h;
  item.prepared = true;
  item.pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      item.pixels[static_cast<std::size_t>(y) * w + x] = tag << 16 |
                                                         static_cast<std::uint32_t>(x & 0xFF) << 8 |
                                                         static_cast<std::uint32_t>(y & 0xFF);
  return item;
}

ImageItem Solid(int w, int h, std::uint32_t colour) {
  ImageItem item;
  item.width = w;
  item.height = h;
  item.prepared = true;
  item.pixels.assign(static_cast<std::size_t>(w) * h, colour);
  return item;
}

std::uint32_t Src(const ImageItem& item, int x, int y) {
  return item.pixels[static_cast<std::size_t>(y) * item.width + x];
}

// "" when the surfaces agree, else where and how they first differ.
std::string FirstDifference(const Surface& a, const Surface& b) {
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d,%d): %06X vs %06X", x, y, a.At(x, y), b.At(x, y));
        return text;
      }
  return "";
}

int CountChanged(const Surface& s, std::uint32_t background) {
  int n = 0;
  for (std::uint32_t p : s.pixels) n += p != background;
  return n;
}

// ---- patterns ----

TEST(DrawingPatterns, CountAndCornersFollowTheSettings) {
  struct Case {
    int w, h, pw, ph, sw, sh;
    int count;
    int lastLeft, lastTop;  // corner of the last pattern
  };
  const Case cases[] = {
      {1080, 810, 90, 90, 0, 0, 108, 990, 720},  // a puzzle sheet
      {40, 30, 0, 0, 0, 0, 1, 0, 0},             // 0 means the whole picture
      {7, 5, 3, 2, 1, 1, 4, 4, 3},               // gaps between patterns
      {8, 5, 3, 2, 1, 1, 4, 4, 3},               // a partial column is not a pattern
      {11, 5, 3, 5, 1, 0, 3, 8, 0},              // gap after the last column is optional
      {10, 10, 3, 3, -1, 0, 0, 0, 0},            // absurd settings: no patterns
      {10, 10, 11, 3, 0, 0, 0, 0, 0},            // pattern wider than the picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " pw " << c.pw << " sw " << c.sw);
    ImageItem item = Numbered(c.w, c.h);
    item.patternWidth = c.pw;
    item.patternHeight = c.ph;
    item.skipWidth = c.sw;
    item.skipHeight = c.sh;
    EXPECT_EQ(item.PatternCount(), c.count);
    if (c.count > 0) {
      EXPECT_EQ(item.PatternLeft(c.count - 1), c.lastLeft);
      EXPECT_EQ(item.PatternTop(c.count - 1), c.lastTop);
    }
  }
}

TEST(DrawingPatterns, EachPatternDrawsItsOwnRectangleAndNeverTheGaps) {
  // 7 x 5 picture, 3 x 2 patterns with 1-pixel gaps: 2 x 2 patterns.
  ImageItem item = Numbered(7, 5);
  item.patternWidth = 3;
  item.patternHeight = 2;
  item.skipWidth = 1;
  item.skipHeight = 1;
  const int left[] = {0, 4, 0, 4};
  const int top[] = {0, 0, 3, 3};
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    Surface s = Canvas(5, 4, 0x777777);
    item.DrawImage(s, 1, 1, p);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        EXPECT_EQ(s.At(x, y), inside ? Src(item, left[p] + x - 1, top[p] + y - 1) : 0x777777u)
            << x << "," << y;
      }
  }
}

TEST(DrawingPatterns, OutOfRangePatternsAndUnpreparedItemsDrawNothing) {
  ImageItem item = Numbered(20, 10);
  item.patternWidth = 10;  // two patterns
  ImageItem unprepared = Numbered(20, 10);
  unprepared.prepared = false;
  const Rect r{0, 0, 16, 16};
  struct Draw {
    const ImageItem* item;
    int pattern;
  };
  for (const Draw d : {Draw{&item, -1}, Draw{&item, 2}, Draw{&item, INT_MAX}, Draw{&item, INT_MIN},
                       Draw{&unprepared, 0}}) {
    SCOPED_TRACE(d.pattern);
    Surface s = Canvas(16, 16, 0x123456);
    d.item->DrawImage(s, 0, 0, d.pattern);
    d.item->DrawImageAdd(s, r, d.pattern, 255);
    d.item->DrawImageAlpha(s, r, d.pattern, 255);
    d.item->DrawImageRotated(s, 8, 8, 10, 10, d.pattern, 0.5, 0.5, 0);
    EXPECT_EQ(CountChanged(s, 0x123456), 0);
  }
  // The same draws of a pattern in range do draw.
  Surface s = Canvas(16, 16, 0x123456);
  item.DrawImage(s, 0, 0, 1);
  EXPECT_EQ(s.At(0, 0), Src(item, 10, 0));
}

// ---- DrawImage ----

TEST(DrawingCopy, ClipsAtEveryEdge) {
  const ImageItem tile = Numbered(50, 50);
  struct Case {
    int x, y;
    int firstX, firstY, lastX, lastY;  // drawn target area, inclusive; firstX > lastX: none
  };
  const Case cases[] = {
      {800, 0, 1, 0, 0, 0},            // just past the right edge
      {-20, 0, 0, 0, 29, 49},          // its right-hand 30 columns
      {0, -49, 0, 0, 49, 0},           // only the bottom row
      {0, -50, 1, 0, 0, 0},            // just above the top
      {770, 580, 770, 580, 799, 599},  // cut at the right and the bottom
      {100, 600, 1, 0, 0, 0},         {INT_MIN, INT_MIN, 1, 0, 0, 0},
      {INT_MAX, INT_MAX, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Surface s = Canvas(800, 600, 0x010101);
    tile.DrawImage(s, c.x, c.y, 0);
    const int expected =
        c.firstX > c.lastX ? 0 : (c.lastX - c.firstX + 1) * (c.lastY - c.firstY + 1);
    EXPECT_EQ(CountChanged(s, 0x010101), expected);
    if (expected > 0) {
      EXPECT_EQ(s.At(c.firstX, c.firstY), Src(tile, c.firstX - c.x, c.firstY - c.y));
      EXPECT_EQ(s.At(c.lastX, c.lastY), Src(tile, c.lastX - c.x, c.lastY - c.y));
    }
  }
}

// A background as wide as the surface, prepared through its list (so it copies by spans): drawn
// whole across, its rows are one copy; moved off the left edge or cut at the right they are
// copied row by row. Either way each pixel is the picture's, the rest untouched; a second
// pattern below the first is drawn from its own rows.
TEST(DrawingCopy, PicturesAsWideAsTheSurface) {
  ImageList list;
  ImageItem wide = Numbered(40, 14);
  wide.patternHeight = 7;
  list.Items().push_back(wide);
  list.Prepare(true);
  const ImageItem& item = list.Item(0);
  struct Case {
    int x, y, pattern;
  };
  const Case cases[] = {{0, 0, 0}, {0, 3, 0},  {0, -4, 1}, {0, 6, 1},
                        {1, 2, 0}, {-1, 2, 1}, {0, 10, 0}, {0, -7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " pattern " << c.pattern);
    Surface s = Canvas(40, 10, 0x010101);
    item.DrawImage(s, c.x, c.y, c.pattern);
    Surface want = Canvas(40, 10, 0x010101);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 40; ++x) {
        const int tx = c.x + x;
        const int ty = c.y + y;
        if (tx >= 0 && tx < 40 && ty >= 0 && ty < 10)
          want.Row(ty)[tx] = Src(item, x, 7 * c.pattern + y);
      }
    }
    EXPECT_EQ(FirstDifference(s, want), "");
  }
}

TEST(DrawingCopy, FollowsTheSurfacesActualSize) {
  const ImageItem tile = Numbered(50, 50);
  Surface one = Canvas(1, 1);
  tile.DrawImage(one, -7, -3, 0);
  EXPECT_EQ(one.At(0, 0), Src(tile, 7, 3));

  Surface wide = Canvas(1000, 700);
  tile.DrawImage(wide, 940, 660, 0);
  EXPECT_EQ(wide.At(989, 699), Src(tile, 49, 39));
  EXPECT_EQ(CountChanged(wide, 0), 50 * 40);
}

// The window's shared memory lent to the back surface: drawn on in place, taken by one surface
// at a time, never by a copy, free again once the pixels have moved out.
TEST(DrawingCopy, ASurfaceDrawsInLentMemoryThatOneSurfaceHoldsAtATime) {
  std::vector<std::uint32_t> memory(40 * 10, 0xABCDEFu);
  PixelLoan loan{memory.data(), memory.size(), false};
  Surface lent;
  lent.width = 40;
  lent.height = 10;
  lent.pixels = PixelVector(PixelAllocator<std::uint32_t>(&loan));
  lent.pixels.assign(memory.size(), 0u);
  ASSERT_EQ(lent.pixels.data(), memory.data());
  EXPECT_TRUE(loan.taken);
  const ImageItem tile = Numbered(50, 50);
  tile.DrawImage(lent, 35, 5, 0);
  EXPECT_EQ(memory[9 * 40 + 39], Src(tile, 4, 4));

  // Taken: a second surface and a copy of the first get the heap, and so does a surface
  // larger than the memory.
  PixelVector other{PixelAllocator<std::uint32_t>(&loan)};
  other.assign(memory.size(), 1u);
  EXPECT_NE(other.data(), memory.data());
  const Surface copy = lent;
  EXPECT_NE(copy.pixels.data(), memory.data());
  EXPECT_EQ(copy.pixels, lent.pixels);

  // Moved out (a swap with heap pixels, as the display does): free, and taken again by the next.
  PixelVector out(lent.pixels.begin(), lent.pixels.end());
  lent.pixels.swap(out);
  EXPECT_TRUE(loan.taken);  // `out` holds it until it goes
  out = PixelVector();
  EXPECT_FALSE(loan.taken);
  EXPECT_EQ(lent.pixels, copy.pixels);
  PixelVector larger{PixelAllocator<std::uint32_t>(&loan)};
  larger.assign(memory.size() + 1, 0u);
  EXPECT_NE(larger.data(), memory.data());
  other = PixelVector(PixelAllocator<std::uint32_t>(&loan));
  other.assign(memory.size(), 2u);
  EXPECT_EQ(other.data(), memory.data());
  other.clear();
  other.shrink_to_fit();
  EXPECT_FALSE(loan.taken);
}

TEST(DrawingCopy, ColourKeySkippedOnlyWhenTransparent) {
  ImageItem item = Numbered(4, 1);
  item.pixels[1] = kKey;
  item.transparentColor = kKey;
  for (const bool transparent : {true, false}) {
    item.transparent = transparent;
    Surface s = Canvas(4, 1, 0x333333);
    item.DrawImage(s, 0, 0, 0);
    EXPECT_EQ(s.At(0, 0), item.pixels[0]);
    EXPECT_EQ(s.At(1, 0), transparent ? 0x333333u : kKey);
    EXPECT_EQ(s.At(2, 0), item.pixels[2]);
  }
}

// ---- the blends ----

struct BlendCase {
  int alpha;
  std::uint32_t source, target, expected;
};

TEST(DrawingBlend, AddFollowsTheFormula) {
  const BlendCase cases[] = {
      // 235 onto black: floor(s * 235 / 256) per channel.
      {235, 0xFF8001, 0x000000, (255 * 235 / 256) << 16 | (128 * 235 / 256) << 8 | 0},
      {235, 0x0A6496, 0x000000, (10 * 235 / 256) << 16 | (100 * 235 / 256) << 8 | 150 * 235 / 256},
      // any alpha over white stays white
      {1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
      {128, 0x804020, 0xFFFFFF, 0xFFFFFF},
      {255, 0x804020, 0xFFFFFF, 0xFFFFFF},
      // a black source changes nothing
      {255, 0x000000, 0x123456, 0x123456},
      {300, 0x000000, 0x123456, 0x123456},
      // full weight saturates per channel
      {255, 0x80C010, 0x90500F, 0xFFFF1F},
      {300, 0x80C010, 0x90500F, 0xFFFF1F},
      {254, 0x80C010, 0x90500F, 0xFFFF1E},  // 16 * 254 / 256 = 15
      // below one step of weight a dim source adds nothing
      {1, 0xFFFFFF, 0x000000, 0x000000},
      {2, 0x808080, 0x101010, 0x111111},
      // nothing at all for alpha 0 and below
      {0, 0xFFFFFF, 0x123456, 0x123456},
      {-20, 0xFFFFFF, 0x123456, 0x123456},
      {INT_MIN, 0xFFFFFF, 0x123456, 0x123456},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "alpha " << c.alpha << " s " << std::hex << c.source << " d " << c.target);
    const ImageItem item = Solid(3, 3, c.source);
    Surface s = Canvas(4, 4, c.target);
    item.DrawImageAdd(s, Rect{1, 1, 3, 3}, 0, c.alpha);
    EXPECT_EQ(s.At(1, 1), c.expected);
    EXPECT_EQ(s.At(2, 2), c.expected);
    EXPECT_EQ(s.At(0, 0), c.target);
    EXPECT_EQ(s.At(3, 3), c.target);
  }
}

TEST(DrawingBlend, AlphaFollowsTheFormulaRoundingDown) {
  const BlendCase cases[] = {
      {128, 0x00C800, 0x000000, 0x006400},  // 200 over 0 at 128: 100
      {1, 0xFFFFFF, 0x000000, 0x000000},    // 255 over 0 at 1: floor(255/256) = 0
      // s < d rounds down too: 101 + floor(-101 * 128 / 256) = 101 - 51 = 50
      {128, 0x000000, 0x656565, 0x323232},
      {1, 0x000000, 0xFFFFFF, 0xFEFEFE},    // 255 + floor(-255 / 256) = 254
      {254, 0xFFFFFF, 0x000000, 0xFDFDFD},  // floor(255 * 254 / 256) = 253
      {200, 0x10FF00, 0xF000FF, 0x41C737},  // mixed directions per channel
      // 255 and above: the source exactly
      {255, 0x123456, 0xABCDEF, 0x123456},
      {300, 0x123456, 0xABCDEF, 0x123456},
      {INT_MAX, 0x123456, 0xABCDEF, 0x123456},
      // 0 and below: nothing
      {0, 0x123456, 0xABCDEF, 0xABCDEF},
      {-20, 0x123456, 0xABCDEF, 0xABCDEF},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "alpha " << c.alpha << " s " << std::hex << c.source << " d " << c.target);
    const ImageItem item = Solid(2, 2, c.source);
    Surface s = Canvas(3, 3, c.target);
    item.DrawImageAlpha(s, Rect{0, 0, 2, 2}, 0, c.alpha);
    EXPECT_EQ(s.At(0, 0), c.expected);
    EXPECT_EQ(s.At(1, 1), c.expected);
    EXPECT_EQ(s.At(2, 2), c.target);
  }
}

TEST(DrawingBlend, ColourKeyAppliesToBothBlends) {
  ImageItem item = Numbered(2, 1);
  item.pixels[0] = kKey;
  item.transparentColor = kKey;
  for (const bool transparent : {true, false}) {
    item.transparent = transparent;
    Surface added = Canvas(2, 1, 0x000000);
    item.DrawImageAdd(added, Rect{0, 0, 2, 1}, 0, 255);
    Surface blended = Canvas(2, 1, 0x000000);
    item.DrawImageAlpha(blended, Rect{0, 0, 2, 1}, 0, 300);
    const std::uint32_t first = transparent ? 0u : kKey;
    EXPECT_EQ(added.At(0, 0), first);
    EXPECT_EQ(blended.At(0, 0), first);
    EXPECT_EQ(added.At(1, 0), item.pixels[1]);
    EXPECT_EQ(blended.At(1, 0), item.pixels[1]);
  }
}

// ---- stretching ----

TEST(DrawingStretch, NearestSamplingUpAndDown) {
  // Up: 4 source columns over 10 target columns take floor(i * 4 / 10).
  // Down: 10 source rows over 4 target rows take floor(j * 10 / 4).
  const ImageItem item = Numbered(4, 10);
  Surface s = Canvas(10, 4);
  item.DrawImageAlpha(s, Rect{0, 0, 10, 4}, 0, 255);
  const int columns[] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3};
  const int rows[] = {0, 2, 5, 7};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(s.At(i, j), Src(item, columns[i], rows[j])) << i << "," << j;
}

TEST(DrawingStretch, ClippingKeepsTheSamplingOfTheWholeRectangle) {
  const ImageItem spark = Numbered(30, 30);
  // The add into (790, 100, 820, 130) draws only the 10 columns x 790 to 799.
  Surface s = Canvas(800, 600);
  spark.DrawImageAdd(s, Rect{790, 100, 820, 130}, 0, 255);
  EXPECT_EQ(CountChanged(s, 0), 10 * 30);
  EXPECT_EQ(s.At(790, 100), Src(spark, 0, 0));
  EXPECT_EQ(s.At(799, 129), Src(spark, 9, 29));

  // A 60-wide stretch cut at the left edge keeps sampling floor(i * 30 / 60).
  Surface left = Canvas(800, 600);
  spark.DrawImageAlpha(left, Rect{-25, -7, 35, 53}, 0, 255);
  EXPECT_EQ(CountChanged(left, 0), 35 * 53);
  EXPECT_EQ(left.At(0, 0), Src(spark, 12, 3));  // i = 25, j = 7
  EXPECT_EQ(left.At(34, 52), Src(spark, 29, 29));

  // Rectangles spanning the whole int range neither overflow nor crash.
  Surface huge = Canvas(8, 8);
  spark.DrawImageAlpha(huge, Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 255);
  EXPECT_EQ(huge.At(0, 0), Src(spark, 15, 15));
}

TEST(DrawingStretch, EmptyOrOffSurfaceRectanglesDrawNothing) {
  const ImageItem item = Solid(4, 4, 0xFFFFFF);
  const Rect rects[] = {{10, 10, 10, 20},  {10, 10, 20, 10}, {20, 10, 10, 20},
                        {800, 0, 830, 30}, {-30, 0, 0, 30},  {0, 600, 30, 630}};
  for (const Rect& r : rects) {
    Surface s = Canvas(800, 600);
    item.DrawImageAdd(s, r, 0, 255);
    item.DrawImageAlpha(s, r, 0, 255);
    EXPECT_EQ(CountChanged(s, 0), 0) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// ---- the rotated draw ----

// A 90 x 90 piece with a keyed corner, like the puzzle sheets.
ImageItem Piece() {
  ImageItem piece = Numbered(90, 90, 0x40);
  piece.transparent = true;
  piece.transparentColor = kKey;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) piece.pixels[static_cast<std::size_t>(y) * 90 + x] = kKey;
  return piece;
}

// The turned draw reads cos and sin from a table so that every platform turns alike: each
// entry must be the double nearest to the cos and sin of its angle (worked out here in long
// double), and the quarter turns exact.
TEST(DrawingRotated, TurnTableHoldsTheNearestDoubles) {
  for (int a = 0; a < 256; ++a) {
    const double theta = a * (2.0 * 3.14159265358979323846 / 256.0);
    double c = static_cast<double>(std::cos(static_cast<long double>(theta)));
    double s = static_cast<double>(std::sin(static_cast<long double>(theta)));
    if (a % 64 == 0) {
      c = a == 0 ? 1 : a == 128 ? -1 : 0;
      s = a == 64 ? 1 : a == 192 ? -1 : 0;
    }
    EXPECT_EQ(kTurnAngles[a].cos, c) << "cos of turn " << a;
    EXPECT_EQ(kTurnAngles[a].sin, s) << "sin of turn " << a;
  }
}

TEST(DrawingRotated, UnturnedEqualsTheCopyAtTheCentre) {
  const ImageItem piece = Piece();
  const int positions[][2] = {{400, 300}, {10, 20}, {795, 590}, {-40, 300}, {100, -44}};
  for (const auto& p : positions) {
    for (const int angle : {0, 256, -256, 512}) {
      SCOPED_TRACE(testing::Message() << p[0] << "," << p[1] << " angle " << angle);
      Surface turned = Canvas(800, 600, 0x050505);
      piece.DrawImageRotated(turned, p[0], p[1], 90, 90, 0, 0.5, 0.5, angle);
      Surface copied = Canvas(800, 600, 0x050505);
      piece.DrawImage(copied, p[0] - 45, p[1] - 45, 0);
      EXPECT_EQ(FirstDifference(turned, copied), "");
    }
  }
  // Odd sizes: the centre truncates, like pw / 2.
  const ImageItem odd = Numbered(7, 5);
  Surface turned = Canvas(20, 20);
  odd.DrawImageRotated(turned, 10, 10, 7, 5, 0, 0.5, 0.5, 0);
  Surface copied = Canvas(20, 20);
  odd.DrawImage(copied, 10 - 3, 10 - 2, 0);
  EXPECT_EQ(FirstDifference(turned, copied), "");
}

TEST(DrawingRotated, QuarterTurnsMoveEveryPixelExactly) {
  // Turning clockwise by 64 puts the top edge on the right: (u, v) lands on
  // (x - (v - 45), y + (u - 45)); 128 turns it upside down; 192 puts the top on the left.
  const ImageItem piece = Numbered(90, 90);
  const int x = 300;
  const int y = 200;
  struct Turn {
    int angle;
    int dxu, dxv, dyu, dyv;  // X - x = dxu (u - 45) + dxv (v - 45), likewise Y
  };
  const Turn turns[] = {{64, 0, -1, 1, 0},
                        {128, -1, 0, 0, -1},
                        {192, 0, 1, -1, 0},
                        {-64, 0, 1, -1, 0},
                        {320, 0, -1, 1, 0}};
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.angle);
    Surface s = Canvas(800, 600, 0x050505);
    piece.DrawImageRotated(s, x, y, 90, 90, 0, 0.5, 0.5, t.angle);
    int wrong = 0;
    for (int v = 0; v < 90; ++v)
      for (int u = 0; u < 90; ++u) {
        const int tx = x + t.dxu * (u - 45) + t.dxv * (v - 45);
        const int ty = y + t.dyu * (u - 45) + t.dyv * (v - 45);
        wrong += s.At(tx, ty) != Src(piece, u, v);
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(CountChanged(s, 0x050505), 90 * 90);
  }
  // At 64 the top-left pixel of the picture is at the top-right of the drawn square.
  Surface s = Canvas(800, 600);
  piece.DrawImageRotated(s, x, y, 90, 90, 0, 0.5, 0.5, 64);
  EXPECT_EQ(s.At(x + 45, y - 45), Src(piece, 0, 0));
}

TEST(DrawingRotated, OnlyTheAngleModulo256Counts) {
  const ImageItem piece = Piece();
  const int pairs[][2] = {{-5, 251}, {261, 5}, {-300, 212}, {INT_MIN, 0}, {INT_MAX, 255}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << p[0] << " vs " << p[1]);
    Surface a = Canvas(200, 200);
    piece.DrawImageRotated(a, 100, 100, 90, 90, 0, 0.5, 0.5, p[0]);
    Surface b = Canvas(200, 200);
    piece.DrawImageRotated(b, 100, 100, 90, 90, 0, 0.5, 0.5, p[1]);
    EXPECT_EQ(FirstDifference(a, b), "");
    EXPECT_GT(CountChanged(a, 0), 0);
  }
}

TEST(DrawingRotated, AnyAngleKeepsTheCentreAndTheArea) {
  const ImageItem piece = Numbered(90, 90);
  for (int angle = 0; angle < 256; angle += 7) {
    SCOPED_TRACE(angle);
    Surface s = Canvas(300, 300, 0x050505);
    piece.DrawImageRotated(s, 150, 150, 90, 90, 0, 0.5, 0.5, angle);
    EXPECT_EQ(s.At(150, 150), Src(piece, 45, 45));
    // Nearest sampling covers the turned square without holes: its area, give or take
    // the rim.
    const int area = CountChanged(s, 0x050505);
    EXPECT_GE(area, 90 * 90);
    EXPECT_LT(area, 90 * 90 * 104 / 100);
  }
}

TEST(DrawingRotated, ScalesLikeTheStretchedCopy) {
  // Unturned at twice the size it is the opaque stretch over the same square.
  const ImageItem piece = Piece();
  Surface turned = Canvas(400, 400, 0x050505);
  piece.DrawImageRotated(turned, 200, 200, 180, 120, 0, 0.5, 0.5, 0);
  Surface stretched = Canvas(400, 400, 0x050505);
  piece.DrawImageAlpha(stretched, Rect{110, 140, 290, 260}, 0, 255);
  EXPECT_EQ(FirstDifference(turned, stretched), "");
}

TEST(DrawingRotated, CentreAnywhereAndDegenerateSizes) {
  const ImageItem piece = Numbered(90, 90);
  // Centre (0, 0): the picture's top-left corner lands on (x, y).
  Surface s = Canvas(200, 200);
  piece.DrawImageRotated(s, 50, 60, 90, 90, 0, 0.0, 0.0, 0);
  EXPECT_EQ(s.At(50, 60), Src(piece, 0, 0));
  EXPECT_EQ(s.At(139, 149), Src(piece, 89, 89));

  // Zero and negative sizes, and centres that are not numbers, draw nothing.
  struct Bad {
    int w, h;
    double cx, cy;
  };
  const Bad bad[] = {{0, 90, 0.5, 0.5},   {90, 0, 0.5, 0.5},  {-90, 90, 0.5, 0.5},
                     {90, -90, 0.5, 0.5}, {90, 90, NAN, 0.5}, {90, 90, 0.5, INFINITY},
                     {90, 90, 1e300, 0.5}};
  for (const Bad& b : bad) {
    Surface t = Canvas(200, 200);
    piece.DrawImageRotated(t, 100, 100, b.w, b.h, 0, b.cx, b.cy, 30);
    EXPECT_EQ(CountChanged(t, 0), 0) << b.w << "x" << b.h << " " << b.cx << "," << b.cy;
  }

  // Far-off positions and huge sizes clip without overflowing.
  Surface t = Canvas(50, 50);
  piece.DrawImageRotated(t, INT_MAX, INT_MIN, 90, 90, 0, 0.5, 0.5, 40);
  EXPECT_EQ(CountChanged(t, 0), 0);
  piece.DrawImageRotated(t, 25, 25, 1 << 20, 1 << 20, 0, 0.5, 0.5, 0);
  EXPECT_EQ(t.At(0, 0), Src(piece, 44, 44));  // floor((2^19 - 25) * 90 / 2^20)
}

// ---- lists ----

TEST(DrawingList, LookupOutOfBoundsNamesTheIndex) {
  ImageList list;
  list.Items().assign(3, Solid(1, 1, 0));
  EXPECT_NO_THROW(list.Item(2));
  for (const int index : {3, -1, INT_MAX}) {
    try {
      list.Item(index);
      ADD_FAILURE() << index << " was found";
    } catch (const GameError& e) {
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

TEST(DrawingList, PrepareSwitchesEveryItem) {
  ImageList list;
  list.Items().assign(2, Solid(2, 2, 0xFFFFFF));
  for (ImageItem& item : list.Items()) item.prepared = false;
  Surface s = Canvas(2, 2);
  list.Item(1).DrawImage(s, 0, 0, 0);
  EXPECT_EQ(s.At(0, 0), 0u);
  list.Prepare(true);
  EXPECT_TRUE(list.Prepared());
  list.Item(1).DrawImage(s, 0, 0, 0);
  EXPECT_EQ(s.At(0, 0), 0xFFFFFFu);
  list.Prepare(false);
  EXPECT_FALSE(list.Item(0).prepared);
}

}  // namespace
}  // namespace tamsor::media
