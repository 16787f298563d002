// dxg_png_fuzz.cpp: libFuzzer target: the input is the PNG picture of a one-item list.
//
// The wrapper writes the item's header with sizes that fit the picture, so the fuzzer spends
// its time in libpng's decoding and in the reader's cross-checks rather than in the header.
// Input: PNG bytes, then one control byte (taken off the end):
//   bits 0-1  the item's size: 0 as the PNG's own header says, 1 one pixel wider,
//             2 one pixel shorter, 3 a fixed 4 x 3;
//   bit 2     colour key on;   bits 3-4  pattern width 0, 1, half, whole;
//   bits 5-6  pattern gap 0, 1, 2, 7;   bit 7  pattern height half instead of whole.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_common.h"
#include "media/dxg.h"

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t control = data[size - 1];
  const std::size_t pngSize = size - 1;
  // The PNG's own width and height sit at bytes 16 to 23 (signature, IHDR length and type).
  std::uint32_t w = 4;
  std::uint32_t h = 3;
  if (pngSize >= 24 && (control & 3) != 3) {
    w = std::clamp<std::uint32_t>(BigEndian32(data + 16), 1, 8192);
    h = std::clamp<std::uint32_t>(BigEndian32(data + 20), 1, 8192);
    if ((control & 3) == 1) w += 1;
    if ((control & 3) == 2 && h > 1) h -= 1;
  }
  const std::uint32_t pw =
      std::array<std::uint32_t, 4>{0, 1, std::max(1u, w / 2), w}[(control >> 3) & 3];
  const std::uint32_t ph = (control & 0x80) != 0 ? std::max(1u, h / 2) : h;
  const std::uint32_t gap = std::array<std::uint32_t, 4>{0, 1, 2, 7}[(control >> 5) & 3];

  std::vector<std::uint8_t> file = {'T', 'D', 'X', 'G'};
  Put32(file, 1);
  Put32(file, 1);
  Put32(file, pw);
  Put32(file, ph);
  Put32(file, gap);
  Put32(file, gap);
  file.push_back((control & 4) != 0 ? 1 : 0);
  Put32(file, 0xFF00FF);
  Put32(file, w);
  Put32(file, h);
  Put32(file, static_cast<std::uint32_t>(pngSize));
  file.insert(file.end(), data, data + pngSize);

  const std::string name = "picture.dxg";
  try {
    std::vector<tamsor::media::ImageItem> items =
        tamsor::media::ParseDxg(file.data(), file.size(), name);
    if (items.size() != 1) tamsor::fuzz::Finding("a one-item list did not load one item");
    if (items[0].width != static_cast<int>(w) || items[0].height != static_cast<int>(h))
      tamsor::fuzz::Finding("a picture loaded with a size other than its item's");
    tamsor::fuzz::CheckItems(items);
    tamsor::fuzz::DrawEach(std::move(items));
  } catch (const tamsor::media::GameError& e) {
    tamsor::fuzz::CheckNamesFile(e, name);
  }
  return 0;
}
