// png_io.h: writing pictures as PNG files, for the contact sheets and previews.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamsor::art {

// Writes 0x00RRGGBB pixels as an 8-bit RGB PNG. Throws GameError naming the file on failure.
void WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace tamsor::art
