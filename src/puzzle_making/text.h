// text.h: lettering for the artwork: DejaVu Sans (glyphs.h: through FreeType on the desktop,
// from the build's glyph table on the page), with fills, outlines, shadows and glows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "puzzle_making/canvas.h"
#include "puzzle_making/glyphs.h"

namespace tamsor::puzzle_making {

// One typeface. From a file, opened through FreeType: throws GameError naming the file if it
// is missing or unreadable.
class Font {
 public:
  explicit Font(const std::string& path);
  explicit Font(std::unique_ptr<GlyphSource> glyphs);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Characters the typeface has no glyph for (most emoji, for one) are left out of both.
  // The text's coverage: `baseline` receives the row of the baseline inside the mask.
  Mask Render(const std::string& utf8, int pixelSize, int* baseline) const;
  // Advance width of the text in pixels.
  int Measure(const std::string& utf8, int pixelSize) const;

 private:
  std::unique_ptr<GlyphSource> glyphs_;
};

// The one family used everywhere: DejaVu Sans, book and bold.
struct Fonts {
  Font regular;
  Font bold;
  Fonts(const std::string& dir);
  Fonts(std::unique_ptr<GlyphSource> regularGlyphs, std::unique_ptr<GlyphSource> boldGlyphs);
};
// Opens the fonts: on the desktop from the fonts-dejavu-core folder, on the page from the
// glyph table.
std::unique_ptr<Fonts> LoadFonts();

enum class Align { Left, Center, Right };

struct TextStyle {
  const Font* font = nullptr;
  int size = 14;
  Color top{255, 255, 255};     // fill at the top of the letters
  Color bottom{255, 255, 255};  // fill at the bottom
  double outline = 0.0;         // outline width in pixels (0: none)
  Color outlineColor{0, 0, 0};
  double shadowOpacity = 0.0;
  int shadowDx = 1, shadowDy = 1, shadowBlur = 1;
  Color shadowColor{0, 0, 0};
  double glowOpacity = 0.0;
  int glowRadius = 4;
  Color glowColor{255, 220, 120};
};

// Draws one line of text; (x, baseline) is the left end, the middle or the right end of the
// baseline by `align`. Returns the drawn width.
int DrawText(Canvas& c, const std::string& text, double x, double baseline, const TextStyle& st,
             Align align = Align::Left);

// Splits text into lines no wider than maxWidth (words kept whole).
std::vector<std::string> WrapText(const Font& font, int size, const std::string& text,
                                  int maxWidth);

}  // namespace tamsor::puzzle_making
