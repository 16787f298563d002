// image.cpp: STUB, replaced by the real drawing operations.
#include "media/image.h"
#include "media/game_error.h"
namespace tamsor::media {
int ImageItem::PatternCount() const { return 1; }
int ImageItem::PatternLeft(int) const { return 0; }
int ImageItem::PatternTop(int) const { return 0; }
void ImageItem::DrawImage(Surface&, int, int, int) const {}
void ImageItem::DrawImageAdd(Surface&, Rect, int, int) const {}
void ImageItem::DrawImageAlpha(Surface&, Rect, int, int) const {}
void ImageItem::DrawImageRotated(Surface&, int, int, int, int, int, double, double, int) const {}
const ImageItem& ImageList::Item(int index) const {
  if (index < 0 || index >= Count()) throw GameError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[index];
}
void ImageList::Prepare(bool p) { prepared_ = p; for (auto& i : items_) i.prepared = p; }
void LoadImageList(ImageList&, const std::string&) {}
}
