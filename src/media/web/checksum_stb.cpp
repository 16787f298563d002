// checksum_stb.cpp: the CRC-32 over stb's stb_crc32_block (the page's build, which has no zlib).
#include "media/web/checksum_stb.h"

#include <algorithm>
#include <limits>

#include "media/checksum.h"

// stb.h carries its functions' bodies in the one file that asks for them.
#define STB_DEFINE
#include <stb.h>

namespace tamsor::media {

std::uint32_t Crc32Stb(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  while (!bytes.empty()) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), std::numeric_limits<stb_uint>::max());
    // It takes the bytes as writable but only reads them.
    crc = stb_crc32_block(crc, const_cast<stb_uchar*>(bytes.data()), static_cast<stb_uint>(n));
    bytes = bytes.subspan(n);
  }
  return crc;
}

#if defined(TAMSOR_PNG_STB)
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  return Crc32Stb(bytes, crc);
}
#endif

}  // namespace tamsor::media
