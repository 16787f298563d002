// picture_load.h: a player's own picture (PNG or JPEG) made into a puzzle: read, scaled and
// cropped to 600 x 450, cut and written as a puzzle list.
#pragma once

#include <string>

#include "canvas.h"

namespace tamsor::art {

// Pictures the command accepts.
constexpr int kMinPictureW = 150, kMinPictureH = 100;
constexpr int kMaxPictureSide = 20000;
constexpr long long kMaxPicturePixels = 100'000'000;
// Interlaced PNGs must be held whole while they are read, so they get a lower ceiling.
constexpr long long kMaxInterlacedPixels = 32'000'000;
constexpr int kMaxTitleLength = 60;

// Reads a PNG or JPEG file (told apart by their first bytes, not by the name) and returns it
// scaled to cover 600 x 450 and cropped to that from its middle. Rows are read one at a time
// and shrunk as they come, so a large picture never sits whole in memory. Throws GameError
// naming the file and the reason for anything unreadable, not a picture, too small or too
// large; the size limits are checked from the header, before any pixel is read.
Canvas LoadPuzzlePicture(const std::string& path);

// The whole command: picture -> puzzle list file. The output is written through a temporary
// file and a rename, so on any failure an existing output file stays as it was.
void MakePuzzleFile(const std::string& input, const std::string& title, const std::string& output);

}  // namespace tamsor::art
