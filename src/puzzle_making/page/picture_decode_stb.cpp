// picture_decode_stb.cpp: a player's PNG or JPEG decoded by stb_image (the page's build, which
// has no libpng or libjpeg), then scaled as on the desktop (picture_scale.h).
//
// The same pixels as libpng for a PNG. For a JPEG the two decoders round their transforms and
// colour conversion differently, by a level or two (docs/web.md has the measured difference);
// both decode it at full size. stb_image holds the whole picture while it decodes.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "puzzle_making/exif.h"
#include "puzzle_making/picture_load.h"
#include "puzzle_making/picture_scale.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#define STBI_MAX_DIMENSIONS 20000
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace tamsor::puzzle_making::picture {

namespace {

// The whole file; a player's picture of more than this is refused.
constexpr long kMaxFileBytes = 512L << 20;

std::vector<std::uint8_t> ReadWhole(std::FILE* f, const std::string& path) {
  if (std::fseek(f, 0, SEEK_END) != 0) Fail(path, std::strerror(errno));
  const long end = std::ftell(f);
  if (end < 0) Fail(path, std::strerror(errno));
  if (end > kMaxFileBytes) Fail(path, "the file is over 512 MB, too large to be a picture here");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
  std::rewind(f);
  if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
    Fail(path, std::ferror(f) ? std::strerror(errno) : "the file ended while it was read");
  return bytes;
}

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

// The EXIF Orientation from the first APP1 marker that holds one, walking the JPEG's markers
// up to the first scan; 1 without.
int JpegOrientation(const std::vector<std::uint8_t>& b) {
  std::size_t at = 2;  // past the start-of-image marker
  while (at + 4 <= b.size() && b[at] == 0xFF) {
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // the scan, or the end
    const std::size_t length = std::size_t{b[at + 2]} << 8 | b[at + 3];
    if (length < 2 || at + 2 + length > b.size()) break;
    const std::uint8_t* data = b.data() + at + 4;
    const std::size_t size = length - 2;
    if (marker == 0xE1 && size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0)
      return ExifOrientation(data, size);
    at += 2 + length;
  }
  return 1;
}

Canvas Decode(const std::vector<std::uint8_t>& bytes, const std::string& path, bool jpeg) {
  const int size = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &channels))
    Fail(path, std::string(jpeg ? "broken JPEG file (" : "broken PNG file (") +
                   stbi_failure_reason() + ")");
  const int orientation = jpeg ? JpegOrientation(bytes) : 1;
  const bool quarter = orientation >= 5;
  CheckSize(path, quarter ? h : w, quarter ? w : h);
  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(bytes.data(), size, &w, &h, &channels, 4));
  if (!pixels) {
    const std::string why = stbi_failure_reason();
    if (why.find("memory") != std::string::npos)
      Fail(path, "the picture of " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels needs more memory than the page can have");
    Fail(path, std::string(jpeg ? "broken JPEG file (" : "broken PNG file (") + why + ")");
  }
  CoverScaler scaler(w, h, orientation);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    FlattenRow(pixels.get() + static_cast<std::size_t>(y) * w * 4, rgb.data(),
               static_cast<std::uint32_t>(w));
    scaler.AddRow(y, rgb.data());
  }
  return scaler.Finish();
}

}  // namespace

Canvas DecodePng(std::FILE* f, const std::string& path) {
  return Decode(ReadWhole(f, path), path, false);
}

Canvas DecodeJpeg(std::FILE* f, const std::string& path) {
  return Decode(ReadWhole(f, path), path, true);
}

}  // namespace tamsor::puzzle_making::picture
