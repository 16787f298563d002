// image.h: image items, image lists and the four drawing operations.
//
// An item is one picture cut into equal patterns. Every drawing operation clips to the
// destination surface, skips colour-keyed source pixels when the item is transparent, and
// draws nothing for a pattern out of range or an item that is not prepared for drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/surface.h"

namespace tamsor::media {

struct ImageItem {
  // The picture, 0x00RRGGBB pixels, row by row.
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  // The six settings stored with every item.
  std::int32_t patternWidth = 0;   // 0 means the picture's width
  std::int32_t patternHeight = 0;  // 0 means the picture's height
  std::int32_t skipWidth = 0;
  std::int32_t skipHeight = 0;
  bool transparent = false;
  std::uint32_t transparentColor = 0;  // 0x00RRGGBB

  // Set when the display prepares the list for drawing; until then draws do nothing.
  bool prepared = false;

  int PatternWidth() const { return patternWidth != 0 ? patternWidth : width; }
  int PatternHeight() const { return patternHeight != 0 ? patternHeight : height; }
  int PatternCount() const;
  // Top-left corner of pattern p inside the picture (p must be in range).
  int PatternLeft(int p) const;
  int PatternTop(int p) const;

  void DrawImage(Surface& dest, int x, int y, int pattern) const;
  void DrawImageAdd(Surface& dest, Rect rect, int pattern, int alpha) const;
  void DrawImageAlpha(Surface& dest, Rect rect, int pattern, int alpha) const;
  // Zero or negative width or height, or a centre that is not a finite number, draws nothing.
  void DrawImageRotated(Surface& dest, int x, int y, int width, int height, int pattern,
                        double centerX, double centerY, int angle) const;
};

class ImageList {
 public:
  // Throws GameError "List index out of bounds (%d)" for an index the list does not hold.
  const ImageItem& Item(int index) const;
  int Count() const { return static_cast<int>(items_.size()); }

  // Marks every item ready for drawing (the display has started or was restored) or not.
  void Prepare(bool prepared);
  bool Prepared() const { return prepared_; }

  std::vector<ImageItem>& Items() { return items_; }
  const std::vector<ImageItem>& Items() const { return items_; }

 private:
  std::vector<ImageItem> items_;
  bool prepared_ = false;
};

// Replaces every item of the list by the items stored in the file. A file that cannot be
// opened fails with "Cannot open file "<full path>". <system reason>"; a file that does not
// hold a valid list fails with a message naming the file and what is wrong.
void LoadImageList(ImageList& list, const std::string& file);

}  // namespace tamsor::media
