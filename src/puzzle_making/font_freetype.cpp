// font_freetype.cpp: glyphs rendered by FreeType from a typeface file, and the desktop's fonts.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

#include "media/game_error.h"
#include "puzzle_making/glyphs.h"
#include "puzzle_making/text.h"

namespace tamsor::puzzle_making {

namespace {

// Serves glyph metrics and coverage bitmaps from typeface files through FreeType. LoadFonts builds
// the regular and bold Font from one directory, and each opens its own glyph source by path.
// SetSize has to come before metrics, advances or drawing, because they are read from the face at
// its current size. Failures to open, size, load or render throw GameError with the font's path.
const char* kFontDir = "/usr/share/fonts/truetype/dejavu";

// Owns one library and one face. Copying is deleted because two destructors would free the same
// handles.
class FreeTypeGlyphs final : public GlyphSource {
 public:
  explicit FreeTypeGlyphs(const std::string& path) : path_(path) {
    if (!std::filesystem::exists(path))
      throw media::GameError("Cannot open font file \"" + path +
                             "\": it is missing (the package fonts-dejavu-core provides it)");
    if (FT_Init_FreeType(&lib_) != 0)
      throw media::GameError("Cannot start FreeType for \"" + path + "\"");
    if (FT_New_Face(lib_, path.c_str(), 0, &face_) != 0) {
      // The destructor does not run when a constructor throws, so the library is released by hand.
      FT_Done_FreeType(lib_);
      throw media::GameError("Cannot open font file \"" + path + "\": not a readable font");
    }
  }
  ~FreeTypeGlyphs() override {
    // The face goes first, as closing the library would destroy it too.
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  FreeTypeGlyphs(const FreeTypeGlyphs&) = delete;
  FreeTypeGlyphs& operator=(const FreeTypeGlyphs&) = delete;

  const std::string& Name() const override { return path_; }
  void SetSize(int px) override {
    // A width of 0 means the same as the height.
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px)) != 0)
      throw media::GameError("Font \"" + path_ + "\": cannot use the size " + std::to_string(px));
  }
  // In 1/64 pixel, like the advances and kerning: 17 pixels is 1088.
  std::int64_t Ascender() const override { return face_->size->metrics.ascender; }
  std::int64_t Descender() const override { return face_->size->metrics.descender; }
  unsigned Index(std::uint32_t cp) const override { return FT_Get_Char_Index(face_, cp); }
  bool HasKerning() const override { return FT_HAS_KERNING(face_); }
  std::int64_t Kerning(unsigned left, unsigned right) const override {
    FT_Vector k;
    // Takes glyph indices, as Index returns them, not code points.
    FT_Get_Kerning(face_, left, right, FT_KERNING_DEFAULT, &k);
    return k.x;
  }
  std::int64_t Advance(std::uint32_t cp) override {
    Load(cp);
    return face_->glyph->advance.x;
  }
  Glyph Draw(std::uint32_t cp) override {
    Load(cp);
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
      throw media::GameError("Font \"" + path_ + "\": cannot draw a glyph");
    const FT_GlyphSlotRec* slot = face_->glyph;
    Glyph g;
    g.advance = slot->advance.x;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.rows = static_cast<int>(slot->bitmap.rows);
    g.pitch = slot->bitmap.pitch;
    // Points into the face's single glyph slot, so use it before the next Draw or Advance replaces
    // it.
    g.coverage = slot->bitmap.buffer;
    return g;
  }

 private:
  // Advance and Draw both load here with the same hinting, so measured and drawn widths agree. A
  // character the font lacks has index 0 and shows as the missing-glyph shape instead of failing.
  void Load(std::uint32_t cp) const {
    FT_UInt gi = FT_Get_Char_Index(face_, cp);
    if (FT_Load_Glyph(face_, gi, FT_LOAD_TARGET_LIGHT) != 0)
      throw media::GameError("Font \"" + path_ + "\": cannot load a glyph");
  }

  std::string path_;
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

std::unique_ptr<GlyphSource> OpenFreeTypeGlyphs(const std::string& path) {
  return std::make_unique<FreeTypeGlyphs>(path);
}

Font::Font(const std::string& path) : Font(OpenFreeTypeGlyphs(path)) {}

Fonts::Fonts(const std::string& dir)
    : regular(dir + "/DejaVuSans.ttf"), bold(dir + "/DejaVuSans-Bold.ttf") {}

std::unique_ptr<Fonts> LoadFonts() { return std::make_unique<Fonts>(kFontDir); }

}  // namespace tamsor::puzzle_making
