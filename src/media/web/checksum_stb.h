// checksum_stb.h: the CRC-32 as the page computes it, with stb's (the page has no zlib). The
// page's build makes this its Crc32; the desktop's tests compare it with zlib's.
#pragma once

#include <cstdint>
#include <span>

namespace tamsor::media {

// The same contract as Crc32 (checksum.h).
std::uint32_t Crc32Stb(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace tamsor::media
