// glyph_table_test.cpp: the page letters captions from a glyph table FreeType rendered at build
// time. Its captions must be the desktop's pixels: measured, set and painted from the table
// exactly as from FreeType. A table gone stale (other fonts, another FreeType) fails here.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/game_error.h"
#include "puzzle_making/caption.h"
#include "puzzle_making/page/glyph_table.h"
#include "puzzle_making/text.h"

namespace pm = tamsor::puzzle_making;
namespace gt = tamsor::puzzle_making::glyph_table;

namespace {

// Titles of every kind the caption sets: one line, two lines at each size, cut with an
// ellipsis, Latin-1 letters and signs, Windows-1252's quotes and dashes, kerned pairs, a byte
// that is no UTF-8 (U+FFFD).
const char* const kTitles[] = {
    "Sunset Lake",
    "AVATAR Tower WAVY yo",
    "Crème brûlée à la façon de Noël",
    "Ångström, Øresund & Æbeltoft — ½ × ¾ ±",
    "A walk through the old harbour quarter at dawn with fishing boats",
    "Pneumonoultramicroscopicsilicovolcanoconiosisandmore",
    "Bad \xff byte",
    "¿Qué? ¡Sí! «Ça» 100 % — © ® ° µ ¶ § ¬",
    "“Œuvre” – ‘Šárka’ 5 € • Žižkov™",
};

TEST(GlyphTable, PaintsTheCaptionsFreeTypePaints) {
  const std::unique_ptr<pm::Fonts> desktop = pm::LoadFonts();
  const std::unique_ptr<pm::Fonts> table = gt::LoadTableFonts();
  for (const char* title : kTitles) {
    const pm::CaptionLines a = pm::SetCaption(desktop->bold, title);
    const pm::CaptionLines b = pm::SetCaption(table->bold, title);
    EXPECT_EQ(a.size, b.size) << title;
    EXPECT_EQ(a.lines, b.lines) << title;
    const pm::Canvas want = pm::PaintCaption(title, *desktop);
    const pm::Canvas got = pm::PaintCaption(title, *table);
    int differing = 0;
    for (int y = 0; y < want.Height(); ++y)
      for (int x = 0; x < want.Width(); ++x) differing += want.Get(x, y) != got.Get(x, y);
    EXPECT_EQ(differing, 0) << title;
  }
}

// Every glyph and kerning pair of the table against FreeType, at every size: the masks of the
// whole character set written out, and each character beside each other one.
TEST(GlyphTable, HoldsEveryGlyphAndKerningPairAtEverySize) {
  const std::unique_ptr<pm::Fonts> desktop = pm::LoadFonts();
  const std::unique_ptr<pm::Fonts> table = gt::LoadTableFonts();
  std::string all;
  for (std::uint32_t cp = 0x20; cp <= 0xFFFD; ++cp) {
    if (!gt::InGlyphSet(cp)) continue;
    if (cp < 0x80) {
      all += static_cast<char>(cp);
    } else if (cp < 0x800) {
      all += static_cast<char>(0xC0 | cp >> 6);
      all += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      all += static_cast<char>(0xE0 | cp >> 12);
      all += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      all += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  struct Face {
    const pm::Font& want;
    const pm::Font& got;
    std::vector<int> sizes;
  };
  const Face faces[] = {
      {desktop->regular,
       table->regular,
       {std::begin(gt::kRegularSizes), std::end(gt::kRegularSizes)}},
      {desktop->bold, table->bold, {std::begin(gt::kBoldSizes), std::end(gt::kBoldSizes)}},
  };
  for (const Face& f : faces)
    for (int size : f.sizes) {
      int baseWant = 0, baseGot = 0;
      const pm::Mask want = f.want.Render(all, size, &baseWant);
      const pm::Mask got = f.got.Render(all, size, &baseGot);
      EXPECT_EQ(baseWant, baseGot) << size;
      ASSERT_EQ(want.width, got.width) << size;
      ASSERT_EQ(want.height, got.height) << size;
      EXPECT_TRUE(want.a == got.a) << "the masks differ at size " << size;
      // Letters that kern, each after each other one.
      const std::string some = "AVWTYLPFkorvwy.,'\"-";
      for (char a : some)
        for (char b : some) {
          const std::string pair{a, b};
          EXPECT_EQ(f.want.Measure(pair, size), f.got.Measure(pair, size)) << pair << " " << size;
        }
    }
}

TEST(GlyphTable, LeavesOutWhatItLacksAndRefusesOtherSizes) {
  const std::unique_ptr<pm::Fonts> table = gt::LoadTableFonts();
  // A Greek letter and a CJK character are outside the table: left out, as a character the
  // typeface lacks is on the desktop.
  EXPECT_EQ(table->bold.Measure("A\xCE\xA9"
                                "B",
                                14),
            table->bold.Measure("AB", 14));
  EXPECT_EQ(table->bold.Measure("A\xE4\xB8\xAD"
                                "B",
                                14),
            table->bold.Measure("AB", 14));
  try {
    table->bold.Measure("A", 18);
    FAIL() << "a size outside the table was measured";
  } catch (const tamsor::media::GameError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot use the size 18"), std::string::npos) << e.what();
  }
}

}  // namespace
