// pictures.h: the two puzzle pictures, painted from seeds: a sunset over a mountain lake and
// a harbour city at night. Both 600 x 450, busy with detail so every piece can be told apart.
#pragma once

#include "toolbox.h"

namespace tamsor::art {

Canvas PaintSunsetLake();
Canvas PaintCityLights();

}  // namespace tamsor::art
