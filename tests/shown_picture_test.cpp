// shown_picture_test.cpp: the changed rectangles a present carries: exact on a table of small
// changes, whole where the window needs it, and over a long stretch of real play the parts
// shown, applied one after another, make every frame's picture.
#include "media/shown_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "soak.h"

namespace tamsor::media {

std::string Text(const Rect& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
}
void PrintTo(const Rect& r, std::ostream* out) { *out << Text(r); }

namespace {

Surface Noise(int w, int h, std::uint32_t seed) {
  Surface s;
  s.Reset(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s.Row(y)[x] = (seed * 2654435761u + x * 40503u + y * 977u) >> 8;
  }
  return s;
}

// Copies `r` of `from` into `to` (the shown picture as a platform keeps it).
void Apply(const Rect& r, const Surface& from, Surface& to) {
  if (to.width != from.width || to.height != from.height) to.Reset(from.width, from.height);
  for (int y = r.top; y < r.bottom; ++y)
    std::copy(from.Row(y) + r.left, from.Row(y) + r.right, to.Row(y) + r.left);
}

std::string Text(const std::vector<Rect>& rects) {
  std::string out;
  for (const Rect& r : rects) out += Text(r);
  return out.empty() ? "nothing" : out;
}
using Rects = std::vector<Rect>;

TEST(ShownPicture, TheRectanglesHoldExactlyThePixelsThatChanged) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<std::pair<int, int>> changed;
    Rects expected;
  };
  const std::vector<Case> cases = {
      {"nothing", 800, 600, {}, {}},
      {"top left", 800, 600, {{0, 0}}, {{0, 0, 1, 1}}},
      {"top right", 800, 600, {{799, 0}}, {{799, 0, 800, 1}}},
      {"bottom left", 800, 600, {{0, 599}}, {{0, 599, 1, 600}}},
      {"bottom right", 800, 600, {{799, 599}}, {{799, 599, 800, 600}}},
      // Far apart: one rectangle each, in the order of their rows.
      {"opposite corners", 800, 600, {{0, 599}, {799, 0}}, {{799, 0, 800, 1}, {0, 599, 1, 600}}},
      // Across the edges of the tiles: one rectangle around neighbours.
      {"tile edges", 800, 600, {{31, 10}, {32, 12}, {63, 11}, {64, 13}}, {{31, 10, 65, 14}}},
      {"one column, far apart",
       800,
       600,
       {{400, 0}, {400, 599}},
       {{400, 0, 401, 1}, {400, 599, 401, 600}}},
      {"one column, near", 800, 600, {{400, 0}, {400, 60}}, {{400, 0, 401, 61}}},
      // Tiles joined only where a row of them lies under one of the same columns.
      {"a block", 800, 600, {{200, 150}, {250, 140}, {220, 159}}, {{200, 140, 251, 160}}},
      {"a block and its neighbour",
       800,
       600,
       {{300, 100}, {200, 150}, {250, 140}},
       {{300, 100, 301, 101}, {200, 140, 251, 151}}},
      // A surface whose sides are no multiple of a tile, and one a pixel wide.
      {"odd corners", 37, 35, {{36, 34}, {0, 2}}, {{0, 2, 1, 3}, {36, 34, 37, 35}}},
      {"a column surface", 1, 9, {{0, 4}}, {{0, 4, 1, 5}}},
  };
  for (const Case& c : cases) {
    const Surface first = Noise(c.w, c.h, 7);
    ShownPicture shown;
    ASSERT_EQ(shown.Take(first), (Rects{{0, 0, c.w, c.h}})) << c.what;
    Surface next = first;
    for (auto [x, y] : c.changed) next.Row(y)[x] ^= 0x010203u;
    const Rects r = shown.Take(next);
    EXPECT_EQ(r, c.expected) << c.what << ": " << Text(r);
    // Taken as shown: the same picture again carries nothing.
    EXPECT_TRUE(shown.Take(next).empty()) << c.what;
  }
}

// Changes scattered everywhere give one rectangle around them all, not hundreds.
TEST(ShownPicture, ManyScatteredChangesBecomeOneRectangle) {
  const Surface first = Noise(800, 600, 3);
  ShownPicture shown;
  shown.Take(first);
  Surface next = first;
  for (int y = 10; y < 590; y += 64) {
    for (int x = 5; x < 795; x += 64) next.Row(y)[x] ^= 1;
  }
  EXPECT_EQ(shown.Take(next), (Rects{{5, 10, 774, 587}}));
}

// Many changes in two places far apart (a rocking tray, a band of sparks): one rectangle around
// each place, not one around both.
TEST(ShownPicture, ManyChangesInTwoPlacesBecomeARectangleEach) {
  const Surface first = Noise(800, 600, 4);
  ShownPicture shown;
  shown.Take(first);
  Surface next = first;
  // Every other tile: 6 changes in a column on the right, 11 in a band below.
  for (int y = 80; y <= 400; y += 64) next.Row(y)[760] ^= 1;
  for (int x = 40; x <= 680; x += 64) next.Row(560)[x] ^= 1;
  Rects taken = shown.Take(next);
  std::sort(taken.begin(), taken.end(),
            [](const Rect& a, const Rect& b) { return a.left < b.left; });
  EXPECT_EQ(taken, (Rects{{40, 560, 681, 561}, {760, 80, 761, 401}})) << Text(taken);
}

TEST(ShownPicture, WholeOnTheFirstShowingANewSizeAndWhenAsked) {
  ShownPicture shown;
  Surface s = Noise(800, 600, 1);
  const Rects whole{{0, 0, 800, 600}};
  EXPECT_EQ(shown.Take(s), whole);
  // Drawn over with the same pixels (the menu's background every frame): nothing.
  s = Noise(800, 600, 1);
  EXPECT_TRUE(shown.Take(s).empty());
  // A pixel changed and changed back between two showings: nothing either.
  s.Row(5)[5] ^= 1;
  s.Row(5)[5] ^= 1;
  EXPECT_TRUE(shown.Take(s).empty());
  // An uncovered window: all of it, though nothing changed.
  shown.ShowAllNext();
  EXPECT_EQ(shown.Take(s), whole);
  EXPECT_TRUE(shown.Take(s).empty());
  // A resized window: a new surface, all of it, even where the pixels agree.
  for (auto [w, h] : {std::pair{1024, 700}, {800, 601}, {799, 600}, {1, 1}, {800, 600}}) {
    Surface other;
    other.Reset(w, h);
    EXPECT_EQ(shown.Take(other), (Rects{{0, 0, w, h}})) << w << "x" << h;
    EXPECT_TRUE(shown.Take(other).empty()) << w << "x" << h;
  }
}

// The canvas's bytes for the changed parts: R, G, B, 255 from each 0x00RRGGBB pixel (a stray
// top byte ignored), in every column the rectangle holds, four at a time and the odd ones
// after them, and nothing outside it.
TEST(ToCanvasBytes, ConvertsExactlyTheRectangle) {
  Surface s = Noise(13, 4, 7);
  s.Row(1)[2] = 0xAB123456u;
  s.Row(2)[9] = 0xFFFFFFFFu;
  const std::vector<Rect> rects = {{0, 0, 13, 4}, {2, 1, 3, 2},  {1, 1, 6, 3},
                                   {3, 0, 11, 4}, {9, 2, 13, 3}, {4, 3, 4, 4}};
  for (const Rect& r : rects) {
    constexpr std::uint32_t kUntouched = 0x5A5A5A5Au;
    std::vector<std::uint32_t> rgba(s.pixels.size(), kUntouched);
    ToCanvasBytes(s, r, rgba);
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        const std::uint32_t p = s.Row(y)[x];
        const std::uint32_t got = rgba[static_cast<std::size_t>(y) * s.width + x];
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(p >> 16),
                                       static_cast<std::uint8_t>(p >> 8),
                                       static_cast<std::uint8_t>(p), 255};
        std::uint32_t want = kUntouched;
        if (inside) std::memcpy(&want, bytes, sizeof want);
        EXPECT_EQ(got, want) << Text(r) << " at " << x << "," << y << " from " << std::hex << p;
      }
    }
  }
}

// Intro, menu, about, whole games with pieces picked up, swung, placed and sparking, program
// exits and fresh starts: after every frame only the rectangles taken are copied to a picture
// kept apart, which must then be the back surface; the rectangles must not overlap. Those found
// by comparing must be the smallest around their changes: each of their edges holds a changed
// pixel (a frame drawn in parts gives the parts as drawn). The one exception is the first
// picture not drawn in parts after some that were: it is given whole.
TEST(ShownPicture, PartsShownOverLongPlayMakeEveryFrame) {
  ShownPicture shown;
  Surface picture;
  std::uint64_t nothing = 0;
  std::uint64_t partial = 0;
  std::uint64_t whole = 0;
  std::uint64_t area = 0;
  std::uint64_t rects = 0;
  std::string failure;
  soak::SoakOptions o;
  o.frames = 12'000;
  o.seed = 21;
  o.warmUpFrames = 0;
  // The picture number of the surface last taken, and whether pictures in parts were taken
  // since the last one given whole.
  std::uint64_t lastPicture = 0;
  bool afterParts = false;
  o.afterFrame = [&](std::uint64_t frame, const Surface& s) {
    if (!failure.empty()) return;
    const bool inParts = lastPicture != 0 && s.picture != 0 && s.partsOf == lastPicture;
    const bool unchanged = lastPicture != 0 && s.picture == lastPicture;
    const bool wholeDue = frame == 1 || (afterParts && !inParts && !unchanged);
    const Rects taken = shown.Take(s);
    lastPicture = s.picture;
    const std::string at = "frame " + std::to_string(frame) + ", rectangles " + Text(taken);
    if (wholeDue && taken != Rects{{0, 0, s.width, s.height}}) failure = at + ": not whole";
    if (inParts) afterParts = true;
    if (wholeDue) afterParts = false;
    auto differs = [&](int x0, int y0, int x1, int y1) {
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          if (s.At(x, y) != picture.At(x, y)) return true;
        }
      }
      return false;
    };
    std::uint64_t a = 0;
    for (std::size_t i = 0; i < taken.size() && !wholeDue; ++i) {
      const Rect& r = taken[i];
      if (Empty(r) || (!inParts && (!differs(r.left, r.top, r.right, r.top + 1) ||
                                    !differs(r.left, r.bottom - 1, r.right, r.bottom) ||
                                    !differs(r.left, r.top, r.left + 1, r.bottom) ||
                                    !differs(r.right - 1, r.top, r.right, r.bottom)))) {
        failure = at + ": " + Text(r) + " has an edge without a changed pixel";
      }
      for (std::size_t j = 0; j < i; ++j) {
        const Rect& q = taken[j];
        if (r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom)
          failure = at + ": " + Text(r) + " overlaps " + Text(q);
      }
    }
    for (const Rect& r : taken) {
      Apply(r, s, picture);
      a += static_cast<std::uint64_t>(r.right - r.left) * (r.bottom - r.top);
    }
    if (picture.pixels != s.pixels) {
      const auto d = std::mismatch(s.pixels.begin(), s.pixels.end(), picture.pixels.begin());
      const auto i = static_cast<int>(d.first - s.pixels.begin());
      failure = at + ": the picture shown differs at (" + std::to_string(i % s.width) + "," +
                std::to_string(i / s.width) + ")";
    }
    if (taken.empty()) {
      ++nothing;
    } else if (a == s.pixels.size()) {
      ++whole;
    } else {
      ++partial;
      area += a;
      rects += taken.size();
    }
  };
  const soak::SoakResult result = soak::RunSoak(o);
  ASSERT_TRUE(result.ok) << result.failure;
  ASSERT_EQ(failure, "");
  EXPECT_GT(result.stats.wholeGames, 0u);
  // Still screens and small changes both came along, not only whole pictures.
  EXPECT_GT(nothing, 100u);
  EXPECT_GT(partial, 1000u);
  const double partialFrames = static_cast<double>(std::max<std::uint64_t>(partial, 1));
  std::printf(
      "shown: %llu frames with nothing, %llu partial (%.1f %% of the screen in %.1f "
      "rectangles on average), %llu whole\n",
      static_cast<unsigned long long>(nothing), static_cast<unsigned long long>(partial),
      100.0 * static_cast<double>(area) / partialFrames / (800.0 * 600.0),
      static_cast<double>(rects) / partialFrames, static_cast<unsigned long long>(whole));
}

}  // namespace
}  // namespace tamsor::media
