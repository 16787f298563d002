// png_file.h: writing pictures as PNG files (simulator shots, contact sheets, previews).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamsor::media {

// Writes 0x00RRGGBB pixels as an 8-bit RGB PNG. Throws GameError naming the file on failure.
void WritePngFile(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace tamsor::media
