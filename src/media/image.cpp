// image.cpp: image items and lists: the pattern grid of an item and preparing a list for
// drawing. The drawing operations live in span_copy.cpp (the plain copy), stretched_blends.cpp
// (the added and blended stretches) and turned_draw.cpp (the turned draw); loading a list from
// a file lives with the .dxg reader (dxg.cpp).
#include "media/image.h"

#include <algorithm>
#include <climits>
#include <string>

#include "media/game_error.h"
#include "media/pattern_area.h"

namespace tamsor::media {

int ImageItem::PatternCount() const {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(*this, columns, rows);
  return static_cast<int>(std::min<std::int64_t>(columns * rows, INT_MAX));
}

int ImageItem::PatternLeft(int p) const {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(*this, columns, rows);
  if (columns <= 0 || p < 0) return 0;
  return static_cast<int>((p % columns) * (PatternWidth() + std::int64_t{skipWidth}));
}

int ImageItem::PatternTop(int p) const {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(*this, columns, rows);
  if (columns <= 0 || p < 0) return 0;
  return static_cast<int>((p / columns) * (PatternHeight() + std::int64_t{skipHeight}));
}

const ImageItem& ImageList::Item(int index) const {
  if (index < 0 || index >= Count())
    throw GameError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<std::size_t>(index)];
}

void ImageList::Prepare(bool prepared) {
  prepared_ = prepared;
  for (ImageItem& item : items_) {
    item.prepared = prepared;
    item.stamp.Renew();
    // Preparing cuts the patterns: here, finding the spans each pattern row copies.
    if (prepared) item.FindCopySpans();
  }
}

}  // namespace tamsor::media
