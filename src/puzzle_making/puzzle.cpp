// puzzle.cpp: a puzzle list from a picture (pieces, hint, thumbnail, caption), and a player's
// picture file made into one.
#include "puzzle_making/puzzle.h"

#include <algorithm>
#include <memory>

#include "media/dxg.h"
#include "media/game_error.h"
#include "puzzle_making/caption.h"
#include "puzzle_making/jigsaw.h"
#include "puzzle_making/palette.h"
#include "puzzle_making/picture_load.h"
#include "puzzle_making/title.h"
#include "shell/image_lists.h"

namespace tamsor::puzzle_making {

namespace {

// The hint: the picture as a faint ghost in the board's night blue, so placed pieces stand
// out against it. The game draws it at (31, 47) while the picture's cells start at (30, 45),
// so the hint shows the picture from its pixel (1, 2) on: 599 x 448 pixels, every one of
// them exactly under the piece pixel it hints at. The board's well shows in the one column
// and two rows the hint leaves free.
Canvas Hint(const Canvas& picture) {
  int ox = place::kHint.x - kCells.x, oy = place::kHint.y - kCells.y;
  Canvas c(kPictureW - ox, kPictureH - oy);
  Color well = Hex(0x0a1232);
  c.Paint({0, 0, c.Width(), c.Height()}, [&](double x, double y) {
    Color p = picture.GetC(static_cast<int>(x) + ox, static_cast<int>(y) + oy);
    double l = Luma(p);
    Color grey{l, l, l};
    Color soft = Mix(grey, p, 0.45);
    return Mix(well, soft, 0.32);
  });
  return c;
}

// The menu thumbnail: the picture shrunk by area averaging, with a thin dark and light edge.
Canvas Thumbnail(const Canvas& picture) {
  const int w = kThumbW, h = kThumbH;
  Canvas c(w, h);
  double sx = static_cast<double>(kPictureW) / w, sy = static_cast<double>(kPictureH) / h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
      Color acc{0, 0, 0};
      double area = 0;
      for (int py = static_cast<int>(y0); py < y1 && py < kPictureH; ++py)
        for (int px = static_cast<int>(x0); px < x1 && px < kPictureW; ++px) {
          double wx = std::min(x1, px + 1.0) - std::max(x0, static_cast<double>(px));
          double wy = std::min(y1, py + 1.0) - std::max(y0, static_cast<double>(py));
          double a = wx * wy;
          acc = Add(acc, Scale(picture.GetC(px, py), a));
          area += a;
        }
      c.Set(x, y, Pack(Scale(acc, 1.0 / area)));
    }
  for (int x = 0; x < w; ++x) {
    c.Blend(x, 0, pal::kInk, 0.9);
    c.Blend(x, h - 1, pal::kInk, 0.9);
    c.Blend(x, 1, Hex(0xffffff), 0.25);
    c.Blend(x, h - 2, Hex(0xffffff), 0.12);
  }
  for (int y = 0; y < h; ++y) {
    c.Blend(0, y, pal::kInk, 0.9);
    c.Blend(w - 1, y, pal::kInk, 0.9);
    c.Blend(1, y, Hex(0xffffff), 0.2);
    c.Blend(w - 2, y, Hex(0xffffff), 0.12);
  }
  return c;
}

}  // namespace

ItemList MakePuzzle(const Canvas& source, const std::string& title, const Fonts& fonts,
                    std::uint64_t cutSeed) {
  if (source.Width() != kPictureW || source.Height() != kPictureH)
    throw media::GameError("A puzzle picture must be 600 x 450 pixels");
  // No picture pixel may be the colour key, or it would vanish from its piece.
  Canvas picture = source;
  for (int y = 0; y < kPictureH; ++y)
    for (int x = 0; x < kPictureW; ++x)
      if (picture.Get(x, y) == kKey) picture.Set(x, y, kKey - 0x010000);
  JigsawCut cut(cutSeed);
  ItemList items(item::kPuzzleCount);
  items[item::kPieces] = CutPieces(picture, cut);
  items[item::kHint] = Hint(picture).ToItem();
  items[item::kSpare] = Canvas(8, 8, Pack(pal::kNavy)).ToItem();
  items[item::kThumbnail] = Thumbnail(picture).ToItem();
  items[item::kCaption] = PaintCaption(title, fonts).ToKeyedItem();
  // The caption's untouched fill is the panel itself: key it so nothing of it is drawn twice.
  for (auto& p : items[item::kCaption].pixels)
    if (p == Pack(pal::kPanelFill)) p = kKey;
  return items;
}

void MakePuzzleFile(const std::string& input, const std::string& title, const std::string& output) {
  const std::string clean = CleanTitle(title);
  if (clean.empty()) throw media::GameError("The puzzle needs a title; the one given is empty");
  if (CharacterCount(clean) > static_cast<std::size_t>(kMaxTitleLength))
    throw media::GameError("The title \"" + FirstCharacters(clean, kMaxTitleLength) +
                           "\xE2\x80\xA6\" is longer than " + std::to_string(kMaxTitleLength) +
                           " characters");
  Canvas picture = LoadPuzzlePicture(input);
  std::unique_ptr<Fonts> fonts = LoadFonts();
  media::WriteDxgFile(output, MakePuzzle(picture, clean, *fonts, kCutSeed));
}

}  // namespace tamsor::puzzle_making
