// picture_load.h: a player's own picture (PNG or JPEG) read, scaled and cropped to the 600 x 450
// of a puzzle.
#pragma once

#include <string>

#include "puzzle_making/canvas.h"

namespace tamsor::puzzle_making {

// Pictures the command accepts.
constexpr int kMinPictureW = 150, kMinPictureH = 100;
constexpr int kMaxPictureSide = 20000;
constexpr long long kMaxPicturePixels = 100'000'000;
// Interlaced PNGs must be held whole while they are read, so they get a lower ceiling.
constexpr long long kMaxInterlacedPixels = 32'000'000;

// Reads a PNG or JPEG file (told apart by their first bytes, not by the name) and returns it
// scaled to cover 600 x 450 and cropped to that from its middle. Rows are read one at a time
// and shrunk as they come, so a large picture never sits whole in memory. Throws GameError
// naming the file and the reason for anything unreadable, not a picture, too small or too
// large; the size limits are checked from the header, before any pixel is read.
Canvas LoadPuzzlePicture(const std::string& path);

}  // namespace tamsor::puzzle_making
