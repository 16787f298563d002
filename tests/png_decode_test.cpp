// png_decode_test.cpp: the page decodes the list pictures with stb_image, the desktop with
// libpng: both must give the same pixels for every picture of the game, and refuse the same
// broken or unsupported pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/png_decode.h"
#include "media/png_file.h"
#include "media/web/png_decode_stb.h"

namespace tamsor::media {
namespace {

// Runs two PNG decoders over the same bytes through one wrapper, which gathers the failure text,
// the count of bytes used and the pixels so that the results can be compared directly. An empty
// failure text means success. One test walks the built list files item by item and needs them
// under the build folder's data directory; the other encodes a small picture in memory and damages
// copies of it.
struct Decoded {
  std::string failure;
  std::size_t used = 0;
  std::vector<std::uint32_t> pixels;
};

template <typename Decoder>
Decoded Decode(Decoder decode, const std::vector<std::uint8_t>& png, std::uint32_t w,
               std::uint32_t h) {
  Decoded d;
  // The buffer starts with a marker value, so a pixel that only one decoder leaves unwritten shows
  // up as a difference instead of passing as a zero.
  d.pixels.assign(std::size_t{w} * h, 0xDEADBEEFu);
  d.failure = decode(png.data(), png.size(), w, h, d.pixels.data(), d.used);
  return d;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Each byte is widened before its shift, so a top byte of 128 or more doesn't shift into the
  // sign of an int. The caller must make sure that at + 3 lies inside the block.
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

TEST(PngDecoders, EveryPictureOfTheGameDecodesAlike) {
  int pictures = 0;
  for (const char* list : {"layout.dxg", "puzzle0.dxg", "puzzle1.dxg", "Particles.dxg"}) {
    std::ifstream in(std::string(TAMSOR_BUILD_DIR) + "/data/" + list, std::ios::binary);
    ASSERT_TRUE(in) << list;
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    // The list's own layout (docs/dxg-format.md): a 12-byte header, then per item 33 bytes of
    // settings and sizes followed by the PNG.
    const std::uint32_t count = Le32(file, 8);
    std::size_t at = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
      ASSERT_LE(at + 33, file.size()) << list;
      // These offsets count from the item's start: the first item begins at 12, so its width is
      // read at 33, its height at 37, its length at 41, and its PNG starts at 45.
      const std::uint32_t w = Le32(file, at + 21);
      const std::uint32_t h = Le32(file, at + 25);
      const std::uint32_t length = Le32(file, at + 29);
      at += 33;
      ASSERT_LE(at + length, file.size()) << list;
      const std::vector<std::uint8_t> png(file.begin() + static_cast<long>(at),
                                          file.begin() + static_cast<long>(at + length));
      at += length;
      const Decoded byLibpng = Decode(DecodeListPng, png, w, h);
      const Decoded byStb = Decode(DecodeListPngStb, png, w, h);
      ASSERT_EQ(byLibpng.failure, "") << list << " item " << i;
      ASSERT_EQ(byStb.failure, "") << list << " item " << i;
      // The item's length field and the decoder must agree on where the PNG ends.
      EXPECT_EQ(byStb.used, png.size()) << list << " item " << i;
      ASSERT_TRUE(byStb.pixels == byLibpng.pixels)
          << list << " item " << i << " decodes differently";
      ++pictures;
    }
  }
  // Lists with a count of zero would skip the loop and pass without comparing anything.
  EXPECT_GT(pictures, 30);
}

TEST(PngDecoders, BothRefuseTheSameBrokenAndUnsupportedPictures) {
  constexpr int kW = 37;
  constexpr int kH = 23;
  std::vector<std::uint32_t> pixels(std::size_t{kW} * kH);
  std::uint32_t seed = 12345;
  for (std::uint32_t& p : pixels) {
    seed = seed * 1664525u + 1013904223u;
    // The shift leaves the top byte zero, so no expected pixel can equal the marker that Decode
    // fills in.
    p = seed >> 8;
  }
  const std::vector<std::uint8_t> good = EncodePng(kW, kH, pixels, "the test picture");

  struct Case {
    const char* what;
    std::vector<std::uint8_t> png;
    std::uint32_t w, h;
    bool decodes;
  };
  // Works on a copy, so each case differs from the good picture in one byte only.
  const auto changed = [&good](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> png = good;
    png[at] = value;
    return png;
  };
  const auto cut = [&good](std::size_t length) {
    return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(length));
  };
  std::vector<std::uint8_t> trailing = good;
  trailing.insert(trailing.end(), {1, 2, 3});
  // In a PNG the signature takes 8 bytes and the header chunk 25, so a cut at 33 falls exactly
  // between chunks. Bytes 24, 25 and 28 hold the bit depth, colour type and interlace method.
  const std::vector<Case> cases = {
      {"the picture itself", good, kW, kH, true},
      {"bytes after its end (found by the caller)", trailing, kW, kH, true},
      {"not a PNG signature", changed(1, 'Q'), kW, kH, false},
      {"an empty block", {}, kW, kH, false},
      {"the signature alone", cut(8), kW, kH, false},
      {"cut inside the header", cut(20), kW, kH, false},
      {"cut after the header", cut(33), kW, kH, false},
      {"cut in the middle", cut(good.size() / 2), kW, kH, false},
      {"cut before the end chunk's last byte", cut(good.size() - 1), kW, kH, false},
      {"wider than the item says", good, kW - 1, kH, false},
      {"taller than the item says", good, kW, kH + 1, false},
      {"16 bits a channel", changed(24, 16), kW, kH, false},
      {"a palette picture", changed(25, 3), kW, kH, false},
      {"interlaced", changed(28, 1), kW, kH, false},
  };
  for (const Case& c : cases) {
    const Decoded byLibpng = Decode(DecodeListPng, c.png, c.w, c.h);
    const Decoded byStb = Decode(DecodeListPngStb, c.png, c.w, c.h);
    EXPECT_EQ(byLibpng.failure.empty(), c.decodes)
        << c.what << " (libpng: " << byLibpng.failure << ")";
    EXPECT_EQ(byStb.failure.empty(), c.decodes)
        << c.what << " (stb_image: " << byStb.failure << ")";
    if (c.decodes) {
      EXPECT_TRUE(byStb.pixels == pixels) << c.what;
      EXPECT_TRUE(byLibpng.pixels == pixels) << c.what;
      // For the case with three bytes appended, this is the good picture's size, not the block's;
      // the difference is what lets a caller notice the extra bytes.
      EXPECT_EQ(byStb.used, good.size()) << c.what;
      EXPECT_EQ(byLibpng.used, good.size()) << c.what;
    }
  }
}

}  // namespace
}  // namespace tamsor::media
