// checksum_zlib.cpp: the CRC-32 over zlib (which libpng brings on the desktop).
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "media/checksum.h"

namespace tamsor::media {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  uLong c = crc;
  // zlib takes the length as a uInt: a longer span goes in pieces.
  while (!bytes.empty()) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), std::numeric_limits<uInt>::max());
    c = crc32(c, bytes.data(), static_cast<uInt>(n));
    bytes = bytes.subspan(n);
  }
  return static_cast<std::uint32_t>(c);
}

}  // namespace tamsor::media
