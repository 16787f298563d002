// png_file.h: encoding pictures as 8-bit RGB PNG: the pictures inside .dxg files, simulator
// shots, saved pictures, contact sheets and previews. (The desktop icons, which need a
// transparent ground, are RGBA PNGs that tools/gen_data/icon.cpp writes itself.)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamsor::media {

// Encodes width x height 0x00RRGGBB pixels (row by row) as an 8-bit RGB PNG: fixed
// compression and filters, no text or time chunks, so the same picture always gives the same
// bytes. Throws GameError "Cannot encode <what> as PNG: <reason>" on failure.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint32_t> pixels,
                                    const std::string& what);

// Writes 0x00RRGGBB pixels as an 8-bit RGB PNG. Throws GameError naming the file on failure.
void WritePngFile(const std::string& path, int width, int height,
                  std::span<const std::uint32_t> pixels);

}  // namespace tamsor::media
