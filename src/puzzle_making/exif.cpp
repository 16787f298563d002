// exif.cpp: a small bounded reader of the EXIF Orientation tag.
#include "puzzle_making/exif.h"

#include <cstring>

namespace tamsor::puzzle_making {

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kExifHead = 6;  // "Exif\0\0"
  if (data == nullptr || size < kExifHead + 8 || std::memcmp(data, "Exif\0\0", kExifHead) != 0)
    return 1;
  const std::uint8_t* tiff = data + kExifHead;
  const std::size_t n = size - kExifHead;
  bool little;
  if (tiff[0] == 'I' && tiff[1] == 'I')
    little = true;
  else if (tiff[0] == 'M' && tiff[1] == 'M')
    little = false;
  else
    return 1;
  // Every read is at `at` with `at + len <= n` checked first.
  auto u16 = [&](std::size_t at) -> unsigned {
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    return little ? u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16
                  : static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2);
  };
  if (u16(2) != 42) return 1;
  const std::uint32_t ifd = u32(4);
  if (ifd < 8 || ifd > n || n - ifd < 2) return 1;
  const std::size_t count = u16(ifd);
  const std::size_t first = ifd + 2;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = first + i * 12;
    if (at > n || n - at < 12) return 1;  // the directory runs past the marker
    if (u16(at) != 0x0112) continue;
    // One SHORT, kept in the first two bytes of the value field.
    if (u16(at + 2) != 3 || u32(at + 4) != 1) return 1;
    const unsigned v = u16(at + 8);
    return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
  }
  return 1;
}

}  // namespace tamsor::puzzle_making
