// toolbox.h: the art generator paints with the tools that make a player's puzzle (the canvas,
// its shapes, the repeatable maths, the lettering and the palette); here they are the art's own.
#pragma once

#include "puzzle_making/canvas.h"
#include "puzzle_making/dmath.h"
#include "puzzle_making/palette.h"
#include "puzzle_making/text.h"

namespace tamsor::art {
using namespace ::tamsor::puzzle_making;  // NOLINT(google-build-using-namespace)
}  // namespace tamsor::art
