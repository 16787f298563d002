// glyph_table.h: the caption's glyphs as FreeType rendered them when the page was built
// (tamsor-gen-glyphs writes generated/glyph_table.cpp), read on the page instead of FreeType,
// which the page does not have. The table holds DejaVu Sans Bold at every size a title is set
// in and DejaVu Sans at the piece count's size, for the characters a title is likely to have:
// the printable characters of Windows-1252 (ASCII, Latin-1 and the quotes, dashes, euro sign,
// OE and the others it adds; the ellipsis that ends a cut title among them) and U+FFFD, which
// stands for bytes that are no UTF-8. A character outside
// them is left out, as the desktop leaves out one the typeface lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "puzzle_making/glyphs.h"
#include "puzzle_making/text.h"

namespace tamsor::puzzle_making::glyph_table {

enum Face : std::uint8_t { kRegular = 0, kBold = 1 };

// The typeface files, in the fonts-dejavu-core folder.
inline constexpr const char* kFaceFiles[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
// The sizes in the table: the piece count's 12 in the book face, the titles' 10 to 17 in bold.
inline constexpr int kRegularSizes[] = {12};
inline constexpr int kBoldSizes[] = {10, 11, 12, 13, 14, 15, 16, 17};

// The characters in the table: Windows-1252's beyond Latin-1, then U+FFFD.
inline constexpr std::uint32_t kGlyphSetExtras[] = {
    0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6, 0x02DC,
    0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021,
    0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122, 0xFFFD};
constexpr bool InGlyphSet(std::uint32_t cp) {
  if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF)) return true;
  for (std::uint32_t extra : kGlyphSetExtras)
    if (cp == extra) return true;
  return false;
}

// One glyph at one size; its coverage is `width` x `rows` bytes at kCoverage[offset].
struct GlyphEntry {
  std::uint32_t codepoint;
  std::uint16_t index;
  std::int32_t advance;
  std::int16_t left, top;
  std::uint8_t width, rows;
  std::uint32_t offset;
};
// A kerning pair of glyph indices at one size that FreeType gives a non-zero value.
struct KernEntry {
  std::uint16_t left, right;
  std::int32_t x;
};
// One face at one size: its glyphs by codepoint, its kerning pairs by (left, right).
struct SizeEntry {
  std::uint8_t face;
  std::uint8_t pixels;
  bool kerning;
  std::int32_t ascender, descender;
  std::uint32_t firstGlyph, glyphCount, firstKern, kernCount;
};

// The generated table.
extern const SizeEntry kSizes[];
extern const std::size_t kSizeCount;
extern const GlyphEntry kGlyphs[];
extern const KernEntry kKerns[];
extern const unsigned char kCoverage[];
extern const std::size_t kCoverageSize;

// A face's glyphs from the table. A size the table lacks is refused with a GameError.
std::unique_ptr<GlyphSource> OpenTableGlyphs(Face face);
// Both faces from the table.
std::unique_ptr<Fonts> LoadTableFonts();

}  // namespace tamsor::puzzle_making::glyph_table
