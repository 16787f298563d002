// held_draws_test.cpp: a frame's draws held to its end give exactly the picture the same draws
// give done at once, frame after frame, and they are left undone only when they repeat the last
// frame's, put down their items' own pixels only, and nothing else touched the surface.
#include "media/held_draws.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "media/image.h"
#include "media/shown_picture.h"
#include "media/surface.h"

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

// The calls a frame may ask for, on a 40 x 30 surface: copies that overwrite and draws that mix
// with what is there.
std::vector<DrawCall> Alphabet(const ImageItem& opaque, const ImageItem& keyed) {
  std::vector<DrawCall> calls;
  for (int i = 0; i < 4; ++i) {
    DrawCall copy;
    copy.kind = DrawCall::kCopy;
    copy.item = i % 2 == 0 ? &opaque : &keyed;
    copy.pattern = i / 2;
    copy.x = -3 + 9 * i;
    copy.y = 2 * i;
    calls.push_back(copy);
  }
  DrawCall turned;
  turned.kind = DrawCall::kRotated;
  turned.item = &keyed;
  turned.x = 20;
  turned.y = 15;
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
    blend.rect = {5, 5, 30, 25};
    blend.alpha = alpha;
    calls.push_back(blend);
  }
  DrawCall add;
  add.kind = DrawCall::kAdd;
  add.item = &keyed;
  add.rect = {10, 0, 40, 20};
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

// Seeded frames, most of them the frame before again, the rest changed one way or another, drawn
// held on one surface and at once on another; between frames an item is sometimes changed and
// prepared again, the surface written directly or drawn on outside a frame.
TEST(HeldDraws, FramesEndAsTheSameDrawsDoneAtOnceAndRepeatsAreLeftUndone) {
  ImageItem opaque;
  ImageItem keyed;
  Fill(opaque, 1, false);
  Fill(keyed, 2, true);
  const std::vector<DrawCall> alphabet = Alphabet(opaque, keyed);
  Surface held;
  Surface atOnce;
  held.Reset(40, 30);
  atOnce.Reset(40, 30);
  HeldDraws draws;
  std::mt19937 random(7);
  std::vector<DrawCall> frame = {alphabet[0], alphabet[3]};
  bool touched = true;  // the first frame is always drawn
  std::vector<DrawCall> lastDrawn;
  int undone = 0;
  int mixing = 0;  // frames with a draw that mixes, always drawn
  for (int f = 0; f < 3000; ++f) {
    const unsigned roll = random() % 100;
    if (roll < 55) {
      // the same frame again
    } else if (roll < 75) {
      frame.push_back(alphabet[random() % alphabet.size()]);
    } else if (roll < 85 && !frame.empty()) {
      frame.erase(frame.begin() + static_cast<long>(random() % frame.size()));
    } else if (roll < 88) {
      frame = {alphabet[0]};
    } else if (roll < 91) {
      // An item's pixels changed and prepared again: the same calls draw other pixels.
      Fill(keyed, 100 + f, true);
    } else if (roll < 94) {
      const unsigned x = random() % 40;
      const unsigned y = random() % 30;
      for (Surface* s : {&held, &atOnce}) s->Row(static_cast<int>(y))[x] = 0x123456;
      held.WrittenDirectly();
      touched = true;
    } else if (roll < 97) {
      // A draw outside any frame (the surface not holding).
      for (Surface* s : {&held, &atOnce}) Ask(alphabet[1], *s);
      touched = true;
    } else {
      held.Reset(40, 30);
      atOnce.Reset(40, 30);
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

    const bool repeat = !touched && frame == lastDrawn && Overwriting(frame);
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
