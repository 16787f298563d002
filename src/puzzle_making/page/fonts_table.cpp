// fonts_table.cpp: the page's fonts, the build's glyph table (the page has no FreeType).
#include "puzzle_making/page/glyph_table.h"
#include "puzzle_making/text.h"

namespace tamsor::puzzle_making {

std::unique_ptr<Fonts> LoadFonts() { return glyph_table::LoadTableFonts(); }

}  // namespace tamsor::puzzle_making
