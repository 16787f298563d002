// art.h: the four image lists of the game, made in memory and written as .dxg files.
//
// layout.dxg holds the interface (31 items), puzzle0.dxg and puzzle1.dxg one picture each
// (5 items: the pieces, the hint, a spare, the menu thumbnail and the caption), Particles.dxg
// the three spark images. Everything is painted from fixed seeds: the same program always
// writes the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "media/image.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"
#include "text.h"

namespace tamsor::art {

using ItemList = std::vector<media::ImageItem>;

// Where the game draws the things the artwork has to line up with is the game's own catalogue
// (shell/screen_places.h); the picture's first cell on the board:
constexpr Point kCells{place::kBoardLeft + place::kPieceMargin,
                       place::kBoardTop + place::kPieceMargin};
// The sizes of a puzzle's menu thumbnail and caption.
constexpr int kThumbW = 246, kThumbH = 184;
constexpr int kCaptionW = 124, kCaptionH = 66;

// The layout list: items 0 to 30.
ItemList MakeLayout(const Fonts& fonts);

// A puzzle list from a 600 x 450 picture: the 108 pieces cut with `cutSeed`, the hint, a
// spare item, the thumbnail and the caption with `title`.
ItemList MakePuzzle(const Canvas& picture, const std::string& title, const Fonts& fonts,
                    std::uint64_t cutSeed);

// The particle list: the warm spark, a spare, the cool spark.
ItemList MakeParticles();

// The cut every puzzle uses.
constexpr std::uint64_t kCutSeed = 2004;

struct ArtSet {
  ItemList layout, puzzle0, puzzle1, particles;
};
ArtSet MakeAll();

// Writes layout.dxg, puzzle0.dxg, puzzle1.dxg and Particles.dxg into `dir` (made if missing).
void WriteAll(const std::string& dir, const ArtSet& art);

}  // namespace tamsor::art
