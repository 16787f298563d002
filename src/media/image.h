// image.h: image items, image lists and the four drawing operations (loading a list from a
// file is in dxg.h).
//
// An item is one picture cut into equal patterns. Every drawing operation clips to the
// destination surface, skips colour-keyed source pixels when the item is transparent, and
// draws nothing for a pattern out of range or an item that is not prepared for drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/surface.h"

namespace tamsor::media {

struct TurnMap;         // a turned draw worked out once, pixel by pixel (turned_draw.cpp)
struct TurnedPatterns;  // patterns' pixels picked through TurnMaps (turned_draw.cpp)

// An item's stamp: new whenever the item is made, copied or prepared through its list, so two
// draws of the same stamp draw the same pixels (held_draws.h).
class ItemStamp {
 public:
  ItemStamp() : value_(NewStamp()) {}
  ItemStamp(const ItemStamp&) : value_(NewStamp()) {}
  ItemStamp& operator=(const ItemStamp&) {
    value_ = NewStamp();
    return *this;
  }
  ~ItemStamp() = default;
  void Renew() { value_ = NewStamp(); }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_;
};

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
  // Preparing through the list also finds the spans each pattern row copies (below): an item
  // whose pixels change in place after that must be prepared again.
  bool prepared = false;
  // Renewed by preparing; two draws of one stamp draw the same pixels.
  ItemStamp stamp;

  int PatternWidth() const { return patternWidth != 0 ? patternWidth : width; }
  int PatternHeight() const { return patternHeight != 0 ? patternHeight : height; }
  int PatternCount() const;
  // Top-left corner of pattern p inside the picture (p must be in range).
  int PatternLeft(int p) const;
  int PatternTop(int p) const;

  void DrawImage(Surface& dest, int x, int y, int pattern) const;
  void DrawImageAdd(Surface& dest, Rect rect, int pattern, int alpha) const;
  void DrawImageAlpha(Surface& dest, Rect rect, int pattern, int alpha) const;
  // The pattern scaled to scaledWidth x scaledHeight, turned by angle/256 of a full turn about
  // (centerX, centerY) (parts of the scaled size), that centre landing on (x, y). Zero or
  // negative sizes, or a centre that is not a finite number, draw nothing.
  void DrawImageRotated(Surface& dest, int x, int y, int scaledWidth, int scaledHeight, int pattern,
                        double centerX, double centerY, int angle) const;
  // The box on `dest` that DrawImageRotated with the same arguments may change (empty when it
  // draws nothing).
  Rect TurnedReach(const Surface& dest, int x, int y, int scaledWidth, int scaledHeight,
                   int pattern, double centerX, double centerY, int angle) const;

 private:
  friend class ImageList;

  // The drawn spans of every pattern row, found when the list prepares its items, so that a
  // copy is a few memcpy calls a row. They hold only while the item keeps the settings and
  // the pixel buffer they were found for; otherwise a copy checks every pixel.
  struct CopySpans {
    bool found = false;
    const std::uint32_t* pixelsAt = nullptr;
    std::size_t pixelCount = 0;
    int width = 0;
    int height = 0;
    std::int32_t patternWidth = 0;
    std::int32_t patternHeight = 0;
    std::int32_t skipWidth = 0;
    std::int32_t skipHeight = 0;
    bool transparent = false;
    std::uint32_t transparentColor = 0;
    // Keyed items only: row (pattern * pattern height + y) has the spans
    // [rowFirst[row], rowFirst[row + 1]) of `spans`, each a begin and an end column of the
    // pattern. Unkeyed items copy whole rows.
    std::vector<std::uint32_t> rowFirst;
    std::vector<std::uint32_t> spans;
  };
  void FindCopySpans();
  bool SpansHold() const;

  CopySpans copySpans_;

  // The turned draws' pixel maps, one for each angle and size drawn lately (the rocking tray
  // pieces use ten; unturned they are plain copies): drawing a turn again looks its pixels up. They
  // depend on the settings and sizes only, never on the pixels. Filled while drawing, so drawing
  // one item from two threads at once is not safe (the game draws from one).
  static constexpr std::size_t kTurnMaps = 16;
  mutable std::vector<std::shared_ptr<const TurnMap>> turnMaps_;
  // The pixels of the patterns turned lately, each through one of those maps: a rocking piece
  // drawn again at an angle it had is a keyed copy of rows, not a lookup pixel by pixel. Valid
  // for the item as it was prepared and for its pixels' buffer, like the copy spans. Room for
  // the tray's seven visible pieces at each of their ten angles, made whole at the first turned
  // draw so that later frames allocate nothing; a copy of the item starts without them.
  static constexpr std::size_t kTurnedPatterns = 96;
  struct TurnedPatternsKept {
    TurnedPatternsKept() = default;
    TurnedPatternsKept(const TurnedPatternsKept& /*other*/) {}
    TurnedPatternsKept(TurnedPatternsKept&& /*other*/) noexcept {}
    TurnedPatternsKept& operator=(const TurnedPatternsKept& other) {
      if (&other != this) patterns.reset();
      return *this;
    }
    TurnedPatternsKept& operator=(TurnedPatternsKept&& /*other*/) noexcept {
      patterns.reset();
      return *this;
    }
    ~TurnedPatternsKept() = default;
    std::shared_ptr<TurnedPatterns> patterns;
  };
  mutable TurnedPatternsKept turnedPatterns_;
};

// One drawing operation as it was called (see Surface::drawLog).
struct DrawCall {
  enum Kind { kCopy, kAdd, kAlpha, kRotated };
  Kind kind = kCopy;
  const ImageItem* item = nullptr;
  int pattern = 0;
  int x = 0;  // kCopy: the top-left corner; kRotated: where the centre lands
  int y = 0;
  Rect rect;      // kAdd, kAlpha
  int alpha = 0;  // kAdd, kAlpha
  int width = 0;  // kRotated: the scaled size, the centre and the angle
  int height = 0;
  double centerX = 0.0;
  double centerY = 0.0;
  int angle = 0;
  std::uint64_t itemStamp = 0;  // the item's stamp when it was called
  bool operator==(const DrawCall&) const = default;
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

}  // namespace tamsor::media
