// dxg_format.h: the constants of the image-list file format (docs/dxg-format.md), shared by
// the reader, the writer and the picture decoders.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamsor::media::dxg {

inline constexpr char kMagic[4] = {'T', 'D', 'X', 'G'};
inline constexpr std::uint32_t kVersion = 1;
// Bounds that no picture of the game comes near; they keep a broken file from asking for
// absurd amounts of memory before anything is checked.
inline constexpr std::uint32_t kMaxItems = 4096;
inline constexpr std::uint32_t kMaxSide = 8192;
inline constexpr std::uint64_t kMaxTotalPixels = std::uint64_t{kMaxSide} * kMaxSide;
// Bytes of the fixed part of an item: four int32 settings, the key flag, the key colour,
// width, height and the PNG block length.
inline constexpr std::size_t kItemHeaderSize = 4 * 4 + 1 + 4 + 4 + 4 + 4;
// Image-list files are a few megabytes; anything past this is not one of ours.
inline constexpr std::size_t kMaxListFileSize = std::size_t{64} << 20;

}  // namespace tamsor::media::dxg
