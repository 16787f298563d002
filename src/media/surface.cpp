// surface.cpp: making and remaking the back surface; the run's stamps.
#include "media/surface.h"

#include <algorithm>
#include <atomic>

namespace tamsor::media {

void Surface::Reset(int w, int h) {
  width = std::max(1, w);
  height = std::max(1, h);
  pixels.assign(static_cast<std::size_t>(width) * height, 0u);
  picture = 0;
}

std::uint64_t NewStamp() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace tamsor::media
