// checksum_stb.cpp: the CRC-32 on the page, which has no zlib: stb's (Debian's libstb-dev,
// compiled as it is), the same polynomial and the same continuation as zlib's crc32, so a
// snapshot kept by the page is one the desktop reads and the other way round.
#include <algorithm>
#include <cstddef>

#include "media/checksum.h"

#define STB_DEFINE
#define STB_ONLY
#define STB_NO_REGISTRY
#define STB_NO_STB_STRINGS
#include <stb.h>

namespace tamsor::media {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  // stb takes the length as an unsigned int: a longer span goes in pieces.
  constexpr std::size_t kPiece = 1u << 30;
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kPiece);
    // stb only reads the bytes; its signature lacks the const.
    crc = stb_crc32_block(crc, const_cast<std::uint8_t*>(bytes.data()), static_cast<stb_uint>(n));
    bytes = bytes.subspan(n);
  }
  return crc;
}

}  // namespace tamsor::media
