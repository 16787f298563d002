// jigsaw.h: the jigsaw cut of a 600 x 450 picture into 12 x 9 pieces with tabs and blanks.
//
// Every picture pixel belongs to exactly one piece, decided by one function (Owner), so the
// pieces fit together without a gap or an overlap. A piece's image is 90 x 90: its 50 x 50
// cell in the middle and a 20-pixel margin on every side for the tabs.
#pragma once

#include <cstdint>
#include <vector>

#include "media/image.h"
#include "puzzle_making/canvas.h"
#include "puzzle_making/dmath.h"
#include "shell/screen_places.h"

namespace tamsor::puzzle_making {

// The board's grid as the game lays it out.
constexpr int kCols = place::kBoardColumns;
constexpr int kRows = place::kBoardRows;
constexpr int kCell = place::kCellSize;
constexpr int kMargin = place::kPieceMargin;
constexpr int kPieceSize = place::kPieceSize;  // kCell + 2 * kMargin
static_assert(kPieceSize == kCell + 2 * kMargin);
constexpr int kPictureW = kCols * kCell;  // 600
constexpr int kPictureH = kRows * kCell;  // 450

class JigsawCut {
 public:
  // The same seed always cuts the same way.
  explicit JigsawCut(std::uint64_t seed);

  // The piece (col + 12 * row) that owns picture pixel (x, y); -1 outside the picture.
  int Owner(int x, int y) const;

 private:
  struct Tab {
    int into;  // the piece the tab reaches into
    int from;  // the piece the tab belongs to
    std::vector<std::pair<double, double>> outline;
    int x0, y0, x1, y1;  // bounding box, pixels
  };
  void AddTab(int from, int into, double ex, double ey, double sx, double sy, double nx, double ny,
              Rng& rng);

  std::vector<Tab> tabs_;
  std::vector<std::uint8_t> owner_;  // 600 x 450
};

// The sheet of 108 piece images (12 x 9 patterns of 90 x 90, 1080 x 810, no gaps), cut from
// the picture, with a faint bevel along each outline; outside an outline the key colour.
media::ImageItem CutPieces(const Canvas& picture, const JigsawCut& cut);

// How many pixels inside its outline the bevel reaches; deeper in, a piece is the picture.
constexpr int kBevelDepth = 2;

}  // namespace tamsor::puzzle_making
