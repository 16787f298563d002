// png_decode_stb.cpp: list pictures decoded by stb_image (the page's build, which has no libpng).
//
// stb_image decodes whatever PNG it is given; the checks the desktop's libpng makes on the
// header, and where the PNG ends, are made here first from the chunks' framing, so a list the
// desktop refuses for its kind of picture is refused here too.
#include "media/web/png_decode_stb.h"
#include "media/png_decode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace tamsor::media {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t BigEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

std::string DecodeListPngStb(const std::uint8_t* data, std::size_t size, std::uint32_t width,
                             std::uint32_t height, std::uint32_t* pixels, std::size_t& used) {
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return "not a PNG signature";
  // The chunks' framing: length, type, data, CRC. The header comes first; the picture ends
  // with the end chunk.
  std::size_t pos = 8;
  bool header = false;
  bool ended = false;
  while (!ended) {
    if (size - pos < 12) return "PNG data cut short";
    const std::uint32_t length = BigEndian(data + pos);
    const std::uint8_t* type = data + pos + 4;
    if (length > 0x7FFFFFFFu || length > size - pos - 12) return "PNG data cut short";
    const std::uint8_t* body = data + pos + 8;
    if (!header) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return "IHDR: missing";
      header = true;
      const std::uint32_t w = BigEndian(body);
      const std::uint32_t h = BigEndian(body + 4);
      if (w != width || h != height) {
        char message[160];
        std::snprintf(message, sizeof message, "the PNG is %lu x %lu but the item says %lu x %lu",
                      static_cast<unsigned long>(w), static_cast<unsigned long>(h),
                      static_cast<unsigned long>(width), static_cast<unsigned long>(height));
        return message;
      }
      // bit depth 8, colour type 2 (RGB), interlace 0
      if (body[8] != 8 || body[9] != 2 || body[12] != 0)
        return "the PNG is not 8-bit RGB without interlacing";
    }
    ended = std::memcmp(type, "IEND", 4) == 0;
    pos += 12 + std::size_t{length};
  }
  used = pos;
  if (pos > static_cast<std::size_t>(INT32_MAX)) return "PNG data too long";

  int w = 0;
  int h = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, StbFree> rgb(
      stbi_load_from_memory(data, static_cast<int>(pos), &w, &h, &channels, 3));
  if (!rgb) {
    const char* reason = stbi_failure_reason();
    return reason != nullptr ? reason : "unknown";
  }
  if (static_cast<std::uint32_t>(w) != width || static_cast<std::uint32_t>(h) != height)
    return "unexpected PNG size";
  const stbi_uc* in = rgb.get();
  const std::size_t count = std::size_t{width} * height;
  // stb_image fills every byte of the picture it returns (the analyzer cannot see into it).
  for (std::size_t i = 0; i < count; ++i, in += 3)
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
    pixels[i] = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
  return "";
}

#if defined(TAMSOR_PNG_STB)
// The page's build decodes every list picture here.
std::string DecodeListPng(const std::uint8_t* data, std::size_t size, std::uint32_t width,
                          std::uint32_t height, std::uint32_t* pixels, std::size_t& used) {
  return DecodeListPngStb(data, size, width, height, pixels, used);
}
#endif

}  // namespace tamsor::media
