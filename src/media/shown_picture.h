// shown_picture.h: what changed in the back surface since the picture was last shown. A
// surface that keeps its picture number holds the picture taken last, and nothing is looked at
// (the frame driver keeps it when a frame's draws repeat the last frame's, held_draws.h).
// Otherwise a comparison with the picture shown says what a present has to carry: on a screen
// drawn anew the same as before nothing, in a game the rocking tray, the held piece and the
// sparks, each in a rectangle of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "media/surface.h"

namespace tamsor::media {

// True when the `count` pixels at `a` and at `b` are the same.
bool SamePixels(const std::uint32_t* a, const std::uint32_t* b, int count);

// True when the rectangle holds no pixel.
inline bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

class ShownPicture {
 public:
  // Changes are looked for in tiles this many pixels a side; each rectangle given is then cut
  // down to the pixels that changed.
  static constexpr int kTile = 32;
  // More rectangles than this are joined where they lie less than a tile apart; still more
  // are given as the one rectangle around them all.
  static constexpr int kMaxRects = 16;

  // The next Take gives the whole surface: the window was uncovered, resized, restored or
  // switched in or out of full screen, and nothing it showed can be counted on.
  void ShowAllNext() { whole_ = true; }

  // Compares the surface with the picture last shown and returns rectangles that do not
  // overlap and together hold every pixel that differs (none when nothing does), each the
  // smallest around the changed pixels of its part; the surface is then taken as shown. The
  // first call, the one after ShowAllNext and one with a new size give the whole surface.
  // A surface that still holds the picture last taken (the same picture number, not 0) is
  // not compared at all; one drawn since only in parts (Surface::parts) gives those parts, each
  // the rectangle around what changed in it, without comparing or copying; the first surface
  // after those that is not drawn in parts is given whole. The list is valid until the next
  // call.
  const std::vector<Rect>& Take(const Surface& surface);

 private:
  // The tiles that differ from the picture shown.
  void FindTiles(const Surface& surface);
  // The runs of changed tiles as rectangles, made fewer when there are too many.
  void JoinTiles();
  // More than kMaxRects rectangles joined where they lie less than a tile apart, and if still
  // too many, the one around them all.
  void FewerRects();
  Rect Tighten(const Surface& surface, const Rect& r) const;
  // Copies the rectangle of the surface into the picture shown.
  void Keep(const Surface& surface, const Rect& r);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> shown_;
  // The surface's picture number when it was last taken (surface.h).
  std::uint64_t picture_ = 0;
  bool whole_ = true;
  // The copy lacks parts taken since (they were taken without it): the next comparison would
  // be with an older picture, so the surface is given whole instead.
  bool stale_ = false;
  int tilesX_ = 0;
  int tilesY_ = 0;
  std::vector<std::uint8_t> changedTiles_;
  std::vector<Rect> rects_;
};

// The rectangles of the marked tiles (`tile` pixels a side) of a grid `tilesX` by `tilesY` over
// a `width` x `height` surface: the runs in each row of tiles, a run under one of the same
// columns in the row above making that rectangle taller.
void TileRuns(const std::vector<std::uint8_t>& tiles, int tilesX, int tilesY, int tile, int width,
              int height, std::vector<Rect>& rects);

// Writes the rectangle `r` of `surface` into `rgba` (a picture of the surface's size) in the
// canvas's bytes: each 0x00RRGGBB pixel as R, G, B, 255.
void ToCanvasBytes(const Surface& surface, const Rect& r, std::vector<std::uint32_t>& rgba);

}  // namespace tamsor::media
