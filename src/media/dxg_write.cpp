// dxg_write.cpp: writing image-list files (.dxg), their pictures encoded as PNG. The game only
// reads lists; the generators and tamsor-make-puzzle write them.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "media/dxg.h"
#include "media/dxg_format.h"
#include "media/game_error.h"
#include "media/png_file.h"

namespace tamsor::media {

namespace {

using dxg::kMagic;
using dxg::kMaxItems;
using dxg::kMaxSide;
using dxg::kVersion;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 24));
}

std::string Describe(int index) { return "item " + std::to_string(index); }

}  // namespace

std::vector<std::uint8_t> EncodeDxg(const std::vector<ImageItem>& items) {
  if (items.size() > kMaxItems)
    throw GameError("Cannot encode an image list of " + std::to_string(items.size()) + " items");
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  PutU32(out, kVersion);
  PutU32(out, static_cast<std::uint32_t>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ImageItem& item = items[i];
    const std::string where = Describe(static_cast<int>(i));
    if (item.width <= 0 || item.height <= 0 || item.width > static_cast<int>(kMaxSide) ||
        item.height > static_cast<int>(kMaxSide) ||
        item.pixels.size() != static_cast<std::size_t>(item.width) * item.height)
      throw GameError("Cannot encode " + where + ": bad picture size");
    if (item.patternWidth < 0 || item.patternHeight < 0 || item.skipWidth < 0 ||
        item.skipHeight < 0 || item.patternWidth > item.width || item.patternHeight > item.height ||
        item.transparentColor > 0xFFFFFFu)
      throw GameError("Cannot encode " + where + ": bad settings");
    const auto w = static_cast<std::uint32_t>(item.width);
    const auto h = static_cast<std::uint32_t>(item.height);
    const std::vector<std::uint8_t> png = EncodePng(item.width, item.height, item.pixels, where);
    PutU32(out, static_cast<std::uint32_t>(item.patternWidth));
    PutU32(out, static_cast<std::uint32_t>(item.patternHeight));
    PutU32(out, static_cast<std::uint32_t>(item.skipWidth));
    PutU32(out, static_cast<std::uint32_t>(item.skipHeight));
    out.push_back(item.transparent ? 1 : 0);
    PutU32(out, item.transparentColor);
    PutU32(out, w);
    PutU32(out, h);
    PutU32(out, static_cast<std::uint32_t>(png.size()));
    out.insert(out.end(), png.begin(), png.end());
  }
  return out;
}

void WriteDxgFile(const std::string& path, const std::vector<ImageItem>& items) {
  const std::vector<std::uint8_t> bytes = EncodeDxg(items);
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw GameError("Cannot write file \"" + temp + "\": " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw GameError("Cannot write file \"" + temp + "\"");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw GameError("Cannot rename \"" + temp + "\" to \"" + path + "\": " + ec.message());
  }
}

}  // namespace tamsor::media
