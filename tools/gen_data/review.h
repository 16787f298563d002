// review.h: pictures for reviewing the artwork: contact sheets of every item and pattern, and
// whole screens (intro, menu, about, game, finished game, shutter) drawn by the game itself.
#pragma once

#include <string>

#include "art.h"

namespace tamsor::art {

// Writes layout-sheet.png, puzzle0-sheet.png, puzzle1-sheet.png, particles-sheet.png and the
// screens screen-*.png into `dir`, which must hold the lists already (WriteAll): the screens
// are the game started from them.
void WriteReview(const std::string& dir, const ArtSet& art);

}  // namespace tamsor::art
