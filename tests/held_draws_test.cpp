// held_draws_test.cpp: a frame's draws held to its end give exactly the picture the same draws
// give done at once, frame after frame, and they are left undone only when they repeat the last
// frame's, put down their items' own pixels only, and nothing else touched the surface.
#include "media/held_draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "media/image.h"
#include "media/shown_picture.h"
#include "media/surface.h"
#include "soak.h"

namespace tamsor::media {
namespace {

constexpr std::uint32_t kKey = 0xFF00FF;

// A prepared item of two 12 x 10 patterns side by side, keyed or not, its pixels from `seed`
// (a keyed one has a hole of the key in each pattern).
void Fill(ImageItem& item, std::uint32_t seed, bool keyed) {
  item.width = 24;
  item.height = 10;
  item.patternWidth = 12;
  item.transparent = keyed;
  item.transparentColor = kKey;
  item.pixels.resize(24 * 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 24; ++x) {
      const bool hole = keyed && (x % 12) > 3 && (x % 12) < 8 && y > 2 && y < 7;
      item.pixels[y * 24 + x] = hole ? kKey : (seed * 2654435761u + x * 40503u + y * 977u) >> 8;
    }
  }
  // Prepared anew, as its list prepares it after a change.
  item.prepared = true;
  item.stamp.Renew();
}

// A prepared opaque 160 x 120 picture, its pixels from `multiplier`: a background over the whole
// of the tests' surfaces.
void FillBackground(ImageItem& item, std::uint32_t multiplier) {
  item.width = 160;
  item.height = 120;
  item.pixels.resize(160 * 120);
  for (std::size_t i = 0; i < item.pixels.size(); ++i)
    item.pixels[i] = static_cast<std::uint32_t>(i * multiplier) >> 8;
  item.prepared = true;
}

// The calls a frame may ask for, on a 160 x 120 surface: copies that overwrite and draws that mix
// with what is there.
std::vector<DrawCall> Alphabet(const ImageItem& opaque, const ImageItem& keyed) {
  std::vector<DrawCall> calls;
  for (int i = 0; i < 4; ++i) {
    DrawCall copy;
    copy.kind = DrawCall::kCopy;
    copy.item = i % 2 == 0 ? &opaque : &keyed;
    copy.pattern = i / 2;
    copy.x = -3 + 45 * i;
    copy.y = 28 * i;
    calls.push_back(copy);
  }
  DrawCall turned;
  turned.kind = DrawCall::kRotated;
  turned.item = &keyed;
  turned.x = 100;
  turned.y = 70;
  turned.width = 18;
  turned.height = 15;
  turned.centerX = 0.5;
  turned.centerY = 0.5;
  turned.angle = 12;
  calls.push_back(turned);
  for (const int alpha : {0, 255, 128}) {
    DrawCall blend;
    blend.kind = DrawCall::kAlpha;
    blend.item = &opaque;
    blend.rect = {25 + alpha / 4, 45, 80 + alpha / 4, 100};
    blend.alpha = alpha;
    calls.push_back(blend);
  }
  DrawCall add;
  add.kind = DrawCall::kAdd;
  add.item = &keyed;
  add.rect = {110, -5, 165, 40};
  add.alpha = 90;
  calls.push_back(add);
  return calls;
}

bool Overwriting(const std::vector<DrawCall>& frame) {
  for (const DrawCall& c : frame) {
    if (c.kind == DrawCall::kAdd && c.alpha > 0) return false;
    if (c.kind == DrawCall::kAlpha && c.alpha > 0 && c.alpha < 255) return false;
  }
  return true;
}

// Calls the drawing operation itself, as the frame routine does.
void Ask(const DrawCall& c, Surface& s) {
  switch (c.kind) {
    case DrawCall::kCopy: c.item->DrawImage(s, c.x, c.y, c.pattern); break;
    case DrawCall::kAdd: c.item->DrawImageAdd(s, c.rect, c.pattern, c.alpha); break;
    case DrawCall::kAlpha: c.item->DrawImageAlpha(s, c.rect, c.pattern, c.alpha); break;
    case DrawCall::kRotated:
      c.item->DrawImageRotated(s, c.x, c.y, c.width, c.height, c.pattern, c.centerX, c.centerY,
                               c.angle);
      break;
  }
}

// Seeded frames, most of them the frame before again, the rest changed one way or another, many
// on a background, drawn held on one surface and at once on another; between frames an item is
// sometimes changed and prepared again, the surface written directly or drawn on outside a frame.
TEST(HeldDraws, FramesEndAsTheSameDrawsDoneAtOnceAndRepeatsAreLeftUndone) {
  ImageItem opaque;
  ImageItem keyed;
  Fill(opaque, 1, false);
  Fill(keyed, 2, true);
  std::vector<DrawCall> alphabet = Alphabet(opaque, keyed);
  // A background: an opaque picture over the whole surface, after which the frame is drawn
  // only where it differs from the last.
  ImageItem background;
  FillBackground(background, 2654435761u);
  DrawCall cover;
  cover.item = &background;
  alphabet.push_back(cover);
  Surface held;
  Surface atOnce;
  held.Reset(160, 120);
  atOnce.Reset(160, 120);
  HeldDraws draws;
  std::mt19937 random(7);
  std::vector<DrawCall> frame = {cover, alphabet[0], alphabet[3]};
  bool touched = true;  // the first frame is always drawn
  std::vector<DrawCall> lastDrawn;
  int undone = 0;
  int mixing = 0;  // frames with a draw that mixes
  int inParts = 0;
  for (int f = 0; f < 3000; ++f) {
    const unsigned roll = random() % 100;
    if (roll < 55) {
      // the same frame again
    } else if (roll < 75) {
      frame.push_back(alphabet[random() % alphabet.size()]);
    } else if (roll < 85 && !frame.empty()) {
      frame.erase(frame.begin() + static_cast<long>(random() % frame.size()));
    } else if (roll < 88) {
      frame = {random() % 2 == 0 ? cover : alphabet[0]};
    } else if (roll < 91) {
      // An item's pixels changed and prepared again: the same calls draw other pixels.
      Fill(keyed, 100 + f, true);
    } else if (roll < 94) {
      const unsigned x = random() % 160;
      const unsigned y = random() % 120;
      for (Surface* s : {&held, &atOnce}) s->Row(static_cast<int>(y))[x] = 0x123456;
      held.WrittenDirectly();
      touched = true;
    } else if (roll < 97) {
      // A draw outside any frame (the surface not holding).
      for (Surface* s : {&held, &atOnce}) Ask(alphabet[1], *s);
      touched = true;
    } else {
      held.Reset(160, 120);
      atOnce.Reset(160, 120);
      touched = true;
    }
    if (frame.size() > 12) frame.resize(4);
    // A call carries its item's stamp as it is when the call is made.
    for (DrawCall& c : frame) c.itemStamp = c.item->stamp.Value();

    draws.Begin(held);
    for (const DrawCall& c : frame) Ask(c, held);
    const std::uint64_t pictureBefore = held.picture;
    const bool drawn = draws.Finish(held);
    for (const DrawCall& c : frame) Ask(c, atOnce);

    const bool onBackground = !frame.empty() && frame[0].item == &background;
    const bool repeat = !touched && frame == lastDrawn && (onBackground || Overwriting(frame));
    if (draws.LastDone() == HeldDraws::Done::kParts) ++inParts;
    ASSERT_EQ(drawn, !repeat) << "frame " << f;
    ASSERT_EQ(held.pixels, atOnce.pixels) << "frame " << f << (drawn ? " (drawn)" : " (undone)");
    if (drawn) {
      ASSERT_NE(held.picture, 0u);
      ASSERT_NE(held.picture, pictureBefore);
    } else {
      ASSERT_EQ(held.picture, pictureBefore);
      ++undone;
    }
    if (!Overwriting(frame)) ++mixing;
    lastDrawn = frame;
    touched = false;
  }
  // Both kinds of frame came often enough to count.
  EXPECT_GT(undone, 300);
  EXPECT_GT(mixing, 300);
  EXPECT_GT(inParts, 100);
}

// A game's calls: a copy, a piece turned about its middle, a spark added over a rectangle.
DrawCall Copy(const ImageItem& item, int x, int y) {
  DrawCall c;
  c.item = &item;
  c.x = x;
  c.y = y;
  return c;
}

DrawCall Rocking(const ImageItem& item, int x, int y, int angle) {
  DrawCall c = Copy(item, x, y);
  c.kind = DrawCall::kRotated;
  c.width = 20;
  c.height = 16;
  c.centerX = 0.5;
  c.centerY = 0.5;
  c.angle = angle;
  return c;
}

DrawCall Spark(const ImageItem& item, const Rect& r) {
  DrawCall c;
  c.kind = DrawCall::kAdd;
  c.item = &item;
  c.rect = r;
  c.alpha = 120;
  return c;
}

// A game's frames on two 160 x 120 surfaces: held to the frame's end on one, done at once on
// the other.
struct GameFrames {
  GameFrames() {
    held.Reset(160, 120);
    atOnce.Reset(160, 120);
  }
  // Draws `frame` both ways; true when the held draws were done.
  bool Draw(std::vector<DrawCall> frame) {
    for (DrawCall& c : frame) c.itemStamp = c.item->stamp.Value();
    draws.Begin(held);
    for (const DrawCall& c : frame) Ask(c, held);
    const bool done = draws.Finish(held);
    for (const DrawCall& c : frame) Ask(c, atOnce);
    return done;
  }
  Surface held;
  Surface atOnce;
  HeldDraws draws;
};

// A game's frames: a background, pieces that stay, a turned piece rocking and a spark that moves
// over them, and a piece on top. The draws they begin with are done once into the base and
// taken from there while they stay the same, made again when one of their items changes; the
// surface's parts are the rectangles drawn, which do not overlap and hold every changed pixel,
// so a shown picture can take them without comparing.
TEST(HeldDraws, AGamesFirstDrawsAreDoneOnceAndItsPartsHoldWhatChanged) {
  ImageItem background;
  FillBackground(background, 2246822519u);
  ImageItem opaque;
  ImageItem keyed;
  Fill(opaque, 4, false);
  Fill(keyed, 5, true);
  GameFrames game;
  Surface& held = game.held;
  HeldDraws& draws = game.draws;
  Surface before;
  int inParts = 0;
  for (int f = 0; f < 60; ++f) {
    // Frame 30: a piece that stays is drawn with other pixels (its list prepared again).
    if (f == 30) Fill(opaque, 6, false);
    std::vector<DrawCall> frame = {Copy(background, 0, 0),
                                   Copy(opaque, 10, 10),
                                   Copy(keyed, 55, 48),
                                   Rocking(keyed, 60, 50, f % 11 - 5),
                                   Spark(keyed, Rect{100 + f % 7, 20, 118 + f % 7, 36}),
                                   Copy(opaque, 140, 100)};
    before = held;
    ASSERT_TRUE(game.Draw(frame));
    ASSERT_EQ(held.pixels, game.atOnce.pixels) << "frame " << f;
    if (draws.LastDone() != HeldDraws::Done::kParts) continue;
    ++inParts;
    // The parts are what was drawn, apart; every pixel that changed lies in one.
    ASSERT_EQ(held.parts, draws.LastDrawn()) << "frame " << f;
    for (std::size_t a = 0; a < held.parts.size(); ++a) {
      for (std::size_t b = a + 1; b < held.parts.size(); ++b) {
        const Rect& p = held.parts[a];
        const Rect& q = held.parts[b];
        ASSERT_FALSE(p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom)
            << "frame " << f << ": parts " << a << " and " << b << " overlap";
      }
    }
    const auto changed = [&](int x, int y) { return held.At(x, y) != before.At(x, y); };
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 160; ++x) {
        if (!changed(x, y)) continue;
        const bool inside = std::any_of(held.parts.begin(), held.parts.end(), [&](const Rect& r) {
          return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        ASSERT_TRUE(inside) << "frame " << f << ": " << x << "," << y << " changed outside";
      }
    }
  }
  EXPECT_GT(inParts, 50);
  // Made on the first frame done in parts and again after the change, not at every frame.
  EXPECT_EQ(draws.BaseMade(), 2u);
}

// A draw that stays the same between draws that change (the tray's caps over its rocking
// pieces, a held piece that stands still among its sparks) is drawn again only where a changing
// draw reaches: sparks moving over a wide cover redraw the sparks' boxes, not the cover's. When
// a spark more moves a later draw out of its place, that frame draws it again, and every frame
// still ends exact.
TEST(HeldDraws, ADrawThatStaysAmongChangingOnesIsRedrawnOnlyWhereTheyReach) {
  ImageItem background;
  FillBackground(background, 2246822519u);
  ImageItem cover;
  FillBackground(cover, 40503u);
  ImageItem keyed;
  Fill(keyed, 5, true);
  GameFrames game;
  int inParts = 0;
  for (int f = 0; f < 40; ++f) {
    // The cover takes the right 60 columns; sparks move over it, one more every tenth frame;
    // a small piece stays below the turned one, and a last spark moves on the left.
    std::vector<DrawCall> frame = {Copy(background, 0, 0), Rocking(keyed, 40, 60, f % 11 - 5),
                                   Copy(cover, 100, 0)};
    for (int s = 0; s <= f / 10; ++s) {
      frame.push_back(
          Spark(keyed, {104 + (f + s) % 7, 10 + 24 * s, 116 + (f + s) % 7, 22 + 24 * s}));
    }
    frame.push_back(Copy(keyed, 60, 90));
    frame.push_back(Spark(keyed, {10 + f % 5, 88, 30 + f % 5, 100}));
    ASSERT_TRUE(game.Draw(frame));
    ASSERT_EQ(game.held.pixels, game.atOnce.pixels) << "frame " << f;
    if (game.draws.LastDone() != HeldDraws::Done::kParts) continue;
    ++inParts;
    for (const Rect& r : game.draws.LastDrawn()) {
      // Over the cover only the sparks: they end at column 122 and row 22 + 24 * (f / 10).
      EXPECT_LE(r.right, 122) << "frame " << f;
      if (r.left >= 100) {
        EXPECT_LE(r.bottom, 22 + 24 * (f / 10)) << "frame " << f;
      }
      // The small piece, which nothing changing reaches, only when a new spark moved it.
      if (f % 10 != 0) {
        EXPECT_FALSE(r.left < 72 && r.right > 60 && r.top < 100 && r.bottom > 90) << "frame " << f;
      }
    }
  }
  EXPECT_GT(inParts, 35);
}

// An item made where another was (a list loaded anew: the allocator hands out the same places)
// is another item to the held draws, though the calls look the same.
TEST(HeldDraws, AnItemMadeInAnOldItemsPlaceIsDrawn) {
  alignas(ImageItem) unsigned char place[sizeof(ImageItem)];
  auto* first = new (place) ImageItem;
  Fill(*first, 1, false);
  Surface s;
  s.Reset(12, 10);
  HeldDraws draws;
  for (int frame = 0; frame < 2; ++frame) {
    draws.Begin(s);
    first->DrawImage(s, 0, 0, 0);
    EXPECT_EQ(draws.Finish(s), frame == 0);
  }
  first->~ImageItem();
  auto* second = new (place) ImageItem;
  Fill(*second, 2, false);
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  draws.Begin(s);
  second->DrawImage(s, 0, 0, 0);
  EXPECT_TRUE(draws.Finish(s));
  EXPECT_EQ(s.At(5, 5), second->pixels[5 * 24 + 5]);
  second->~ImageItem();
}

// A surface that keeps its picture number is not looked at: the held frames' picture is the one
// shown. A picture number of 0 is always compared.
TEST(HeldDraws, AShownPictureTakesNothingFromAPictureItTookAlready) {
  ImageItem item;
  Fill(item, 3, false);
  Surface s;
  s.Reset(64, 48);
  HeldDraws draws;
  ShownPicture shown;
  const auto frame = [&](int x) {
    draws.Begin(s);
    item.DrawImage(s, x, 4, 0);
    draws.Finish(s);
    return shown.Take(s).size();
  };
  EXPECT_EQ(frame(4), 1u);  // the first is whole
  EXPECT_EQ(frame(9), 1u);  // moved
  const std::uint64_t picture = s.picture;
  EXPECT_EQ(frame(9), 0u);
  EXPECT_EQ(s.picture, picture);
  // Proof that it did not look: a change behind the number's back is not seen...
  s.Row(40)[60] = 0xABCDEF;
  EXPECT_EQ(shown.Take(s).size(), 0u);
  // ...while one that is owned up to is.
  s.WrittenDirectly();
  EXPECT_EQ(shown.Take(s).size(), 1u);
}

}  // namespace
}  // namespace tamsor::media

namespace tamsor::media {
namespace {

// Long seeded play run by the frame driver (intro, menu, about, whole games, exits): after
// every frame the back surface is what the frame's draws, done at once on the picture before,
// make; frames left undone and frames done in parts both come often.
TEST(HeldDraws, LongPlayEndsEveryFrameAsItsDrawsDoneAtOnce) {
  Surface reference;
  std::vector<DrawCall> log;
  std::uint64_t lastPicture = 0;
  std::uint64_t undone = 0;
  std::uint64_t inParts = 0;
  std::string failure;
  soak::SoakOptions o;
  o.frames = 6'000;
  o.seed = 33;
  o.warmUpFrames = 0;
  o.afterFrame = [&](std::uint64_t frame, Surface& s) {
    if (!failure.empty()) return;
    if (s.drawLog == nullptr) {
      // A new program: its picture so far is where the comparison starts.
      reference = s;
      log.clear();
      s.drawLog = &log;
    } else {
      for (const DrawCall& c : log) Draw(c, reference);
      log.clear();
      if (reference.pixels != s.pixels) failure = "frame " + std::to_string(frame);
    }
    if (s.picture == lastPicture) ++undone;
    if (s.picture != lastPicture && s.partsOf != 0) ++inParts;
    lastPicture = s.picture;
  };
  const soak::SoakResult r = soak::RunSoak(o);
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(failure, "");
  std::printf("held: %llu frames undone, %llu done in parts, of %llu\n",
              static_cast<unsigned long long>(undone), static_cast<unsigned long long>(inParts),
              static_cast<unsigned long long>(o.frames));
  EXPECT_GT(undone, 100u);
  EXPECT_GT(inParts, 500u);
}

}  // namespace
}  // namespace tamsor::media
