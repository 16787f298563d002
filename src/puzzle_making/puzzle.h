// puzzle.h: a puzzle list from a 600 x 450 picture: the 108 pieces, the hint, a spare item,
// the menu thumbnail and the caption (5 items, as puzzle0.dxg and puzzle1.dxg hold them), and
// the whole making of a player's picture file into such a list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/image.h"
#include "puzzle_making/canvas.h"
#include "puzzle_making/text.h"
#include "shell/screen_places.h"

namespace tamsor::puzzle_making {

using ItemList = std::vector<media::ImageItem>;

// Where the game draws the things the artwork has to line up with is the game's own catalogue
// (shell/screen_places.h); the picture's first cell on the board:
constexpr Point kCells{place::kBoardLeft + place::kPieceMargin,
                       place::kBoardTop + place::kPieceMargin};
// The sizes of a puzzle's menu thumbnail and caption.
constexpr int kThumbW = 246, kThumbH = 184;
constexpr int kCaptionW = 124, kCaptionH = 66;

// The cut every puzzle uses.
constexpr std::uint64_t kCutSeed = 2004;

// A title has at most this many characters.
constexpr int kMaxTitleLength = 60;

// A puzzle list from a 600 x 450 picture: the 108 pieces cut with `cutSeed`, the hint, a
// spare item, the thumbnail and the caption with `title`.
ItemList MakePuzzle(const Canvas& picture, const std::string& title, const Fonts& fonts,
                    std::uint64_t cutSeed);

// The whole of tamsor-make-puzzle and of a picture dropped on the menu: a PNG or JPEG file
// (picture_load.h) made into a puzzle list file titled `title`, cleaned (title.h); an empty
// title or one over kMaxTitleLength characters is refused. The output is written through
// a temporary file and a rename, so on any failure an existing output file stays as it was.
void MakePuzzleFile(const std::string& input, const std::string& title, const std::string& output);

}  // namespace tamsor::puzzle_making
