// png_encode_stb.cpp: pictures encoded as 8-bit RGB PNG by stb_image_write (the page's build,
// which has no libpng): the lists of the player's own pictures. The same pixels as the
// desktop's libpng writes; other bytes (stb's own compression).
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "media/game_error.h"
#include "media/png_file.h"

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace tamsor::media {

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint32_t> pixels,
                                    const std::string& what) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height)
    throw GameError("Cannot encode " + what + " as PNG: bad picture size");
  std::vector<std::uint8_t> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    rgb[i * 3] = static_cast<std::uint8_t>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  int size = 0;
  unsigned char* png = stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &size);
  if (png == nullptr || size <= 0) {
    STBIW_FREE(png);
    throw GameError("Cannot encode " + what + " as PNG: out of memory");
  }
  std::vector<std::uint8_t> out(png, png + size);
  STBIW_FREE(png);
  return out;
}

}  // namespace tamsor::media
