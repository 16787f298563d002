// exif.h: the one thing a puzzle needs from a photo's EXIF block, which way up it was taken.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamsor::puzzle_making {

// The Orientation (1 to 8) in the payload of a JPEG APP1 marker ("Exif\0\0" and a TIFF header,
// either byte order), read from the first directory only. Anything else, short, odd or out of
// bounds gives 1, upright as stored.
int ExifOrientation(const std::uint8_t* data, std::size_t size);

}  // namespace tamsor::puzzle_making
