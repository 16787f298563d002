// glyph_table.cpp: a face's glyphs read from the build's glyph table.
#include "puzzle_making/page/glyph_table.h"

#include <algorithm>
#include <string>

#include "media/game_error.h"

namespace tamsor::puzzle_making::glyph_table {

namespace {

// Serves one face from the generated table. SetSize picks a SizeEntry, and every metric and lookup
// then reads the slice of kGlyphs or kKerns which that entry marks out, so it has to come before
// anything but Name. Both lookups are binary searches, so the generator must keep glyphs sorted by
// codepoint and kerning pairs by left, then right, within each size.
class TableGlyphs final : public GlyphSource {
 public:
  explicit TableGlyphs(Face face)
      : face_(face), name_(std::string(kFaceFiles[face]) + " (the page's glyph table)") {}

  const std::string& Name() const override { return name_; }
  void SetSize(int px) override {
    for (std::size_t i = 0; i < kSizeCount; ++i)
      if (kSizes[i].face == face_ && kSizes[i].pixels == px) {
        size_ = &kSizes[i];
        return;
      }
    // size_ is untouched here, so after a refused size the previous one stays in force.
    throw media::GameError("Font \"" + name_ + "\": cannot use the size " + std::to_string(px));
  }
  std::int64_t Ascender() const override { return Size().ascender; }
  std::int64_t Descender() const override { return Size().descender; }
  // A missing character gives 0 here, while Advance and Draw throw for it; callers can test the
  // index first to leave it out.
  unsigned Index(std::uint32_t cp) const override {
    const GlyphEntry* g = Find(cp);
    return g ? g->index : 0;
  }
  bool HasKerning() const override { return Size().kerning; }
  std::int64_t Kerning(unsigned left, unsigned right) const override {
    const KernEntry* first = kKerns + Size().firstKern;
    const KernEntry* last = first + Size().kernCount;
    // lower_bound stops at the first pair not below the wanted one, which may be another pair.
    // Among (5, 7) and (5, 12), a search for (5, 9) stops at (5, 12), and the check below turns
    // that into 0.
    const KernEntry* k =
        std::lower_bound(first, last, std::pair{left, right},
                         [](const KernEntry& e, const std::pair<unsigned, unsigned>& p) {
                           return e.left != p.first ? e.left < p.first : e.right < p.second;
                         });
    return k != last && k->left == left && k->right == right ? k->x : 0;
  }
  std::int64_t Advance(std::uint32_t cp) override { return Get(cp).advance; }
  Glyph Draw(std::uint32_t cp) override {
    const GlyphEntry& e = Get(cp);
    Glyph g;
    g.advance = e.advance;
    g.left = e.left;
    g.top = e.top;
    g.width = e.width;
    g.rows = e.rows;
    // Rows are packed without padding, so the pitch equals the width.
    g.pitch = e.width;
    // Points into the static table, so it outlasts the next call, more than GlyphSource promises.
    g.coverage = kCoverage + e.offset;
    return g;
  }

 private:
  const SizeEntry& Size() const {
    if (!size_) throw media::GameError("Font \"" + name_ + "\": no size chosen");
    return *size_;
  }
  const GlyphEntry* Find(std::uint32_t cp) const {
    const GlyphEntry* first = kGlyphs + Size().firstGlyph;
    const GlyphEntry* last = first + Size().glyphCount;
    const GlyphEntry* g = std::lower_bound(
        first, last, cp, [](const GlyphEntry& e, std::uint32_t c) { return e.codepoint < c; });
    return g != last && g->codepoint == cp ? g : nullptr;
  }
  const GlyphEntry& Get(std::uint32_t cp) const {
    const GlyphEntry* g = Find(cp);
    if (!g) throw media::GameError("Font \"" + name_ + "\": cannot load a glyph");
    return *g;
  }

  Face face_;
  std::string name_;
  // Null until the first successful SetSize; points into kSizes and owns nothing.
  const SizeEntry* size_ = nullptr;
};

}  // namespace

std::unique_ptr<GlyphSource> OpenTableGlyphs(Face face) {
  return std::make_unique<TableGlyphs>(face);
}

std::unique_ptr<Fonts> LoadTableFonts() {
  return std::make_unique<Fonts>(OpenTableGlyphs(kRegular), OpenTableGlyphs(kBold));
}

}  // namespace tamsor::puzzle_making::glyph_table
