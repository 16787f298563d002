// glyphs.h: where the lettering's glyphs come from. The desktop renders them with FreeType from
// the DejaVu files; the page reads them from a table FreeType rendered when the page was built
// (puzzle_making/page/glyph_table.h), so both letter a caption with the same pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tamsor::puzzle_making {

// One glyph as FreeType gives it: positions and advance in 64ths of a pixel, as FreeType's
// own units, and the 8-bit coverage of `rows` rows of `width` bytes, `pitch` apart.
struct Glyph {
  std::int64_t advance = 0;
  int left = 0, top = 0;
  int width = 0, rows = 0, pitch = 0;
  const unsigned char* coverage = nullptr;
};

// A typeface at one size at a time, FreeType's way: glyph indices (0 for a character it has
// no glyph for), kerning between two indices, the size's ascender and descender.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // Names the typeface in messages.
  virtual const std::string& Name() const = 0;
  // Throws GameError when the size cannot be had.
  virtual void SetSize(int pixels) = 0;
  virtual std::int64_t Ascender() const = 0;
  virtual std::int64_t Descender() const = 0;
  virtual unsigned Index(std::uint32_t codepoint) const = 0;
  virtual bool HasKerning() const = 0;
  virtual std::int64_t Kerning(unsigned left, unsigned right) const = 0;
  virtual std::int64_t Advance(std::uint32_t codepoint) = 0;
  // The glyph drawn; its coverage lasts until the next call.
  virtual Glyph Draw(std::uint32_t codepoint) = 0;
};

// A typeface file through FreeType (the desktop's, and the page's glyph table's maker).
// Throws GameError naming the file if it is missing or unreadable.
std::unique_ptr<GlyphSource> OpenFreeTypeGlyphs(const std::string& path);

}  // namespace tamsor::puzzle_making
