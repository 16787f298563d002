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

#include "media/image.h"
#include "puzzle_making/puzzle.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"
#include "toolbox.h"

namespace tamsor::art {

// The layout list: items 0 to 30.
ItemList MakeLayout(const Fonts& fonts);

// The particle list: the warm spark, a spare, the cool spark.
ItemList MakeParticles();

struct ArtSet {
  ItemList layout, puzzle0, puzzle1, particles;
};
ArtSet MakeAll();

// Writes layout.dxg, puzzle0.dxg, puzzle1.dxg and Particles.dxg into `dir` (made if missing).
void WriteAll(const std::string& dir, const ArtSet& art);

}  // namespace tamsor::art
