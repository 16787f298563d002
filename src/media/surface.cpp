// surface.cpp: making and remaking the back surface.
#include "media/surface.h"

#include <algorithm>

namespace tamsor::media {

void Surface::Reset(int w, int h) {
  width = std::max(1, w);
  height = std::max(1, h);
  pixels.assign(static_cast<std::size_t>(width) * height, 0u);
}

}  // namespace tamsor::media
