// checksum.h: the CRC-32 the game's snapshots are checked and their lists told apart with (the
// one of zlib and PNG files). The desktop computes it with zlib; the page, which has no zlib,
// with stb's.
#pragma once

#include <cstdint>
#include <span>

namespace tamsor::media {

// The CRC-32 of `bytes` continued from `crc`, the CRC of the bytes before them (0 for none):
// Crc32(b, Crc32(a)) is the CRC of a followed by b.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace tamsor::media
