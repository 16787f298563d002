// text.cpp: lettering with fills, outlines, shadows and glows, from a typeface's glyphs.
#include "puzzle_making/text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "media/game_error.h"
#include "puzzle_making/dmath.h"

namespace tamsor::puzzle_making {

namespace {

// The characters of UTF-8 text; a byte that starts no character of one to four bytes stands
// for U+FFFD. (Titles are cleaned before they come here: title.h.)
std::vector<std::uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. Continuation bytes
    // and those from 0xF8 up get 0.
    const std::size_t len = c < 0x80         ? 1
                            : (c >> 5) == 6  ? 2
                            : (c >> 4) == 14 ? 3
                            : (c >> 3) == 30 ? 4
                                             : 0;
    // The mask drops the length bits, and each further byte adds six bits: C3 A9 starts as 3 and
    // becomes 3 << 6 | 0x29, which is 0xE9.
    std::uint32_t cp = len == 1 ? c : (c & (0x7Fu >> len));
    bool whole = len != 0 && i + len <= s.size();
    for (std::size_t k = 1; whole && k < len; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      whole = (next & 0xC0) == 0x80;
      cp = cp << 6 | (next & 0x3Fu);
    }
    out.push_back(whole ? cp : 0xFFFD);
    // A broken sequence costs one byte only, so what follows is still read: C3 41 gives U+FFFD and
    // then "A".
    i += whole ? len : 1;
  }
  return out;
}

}  // namespace

Font::Font(std::unique_ptr<GlyphSource> glyphs) : glyphs_(std::move(glyphs)) {}

Font::~Font() = default;

// Adds up advances and kerning in 64ths of a pixel and rounds up once at the end: 640 gives 10,
// 641 gives 11. Though const, it changes the size held by the glyph source, so every use of that
// source must set its own size first.
int Font::Measure(const std::string& utf8, int pixelSize) const {
  GlyphSource& g = *glyphs_;
  g.SetSize(pixelSize);
  std::int64_t pen = 0;
  unsigned prev = 0;
  for (std::uint32_t cp : DecodeUtf8(utf8)) {
    const unsigned gi = g.Index(cp);
    if (gi == 0) continue;  // a character the typeface lacks is left out, not boxed
    if (prev && g.HasKerning()) pen += g.Kerning(prev, gi);
    pen += g.Advance(cp);
    prev = gi;
  }
  return static_cast<int>((pen + 63) / 64);
}

Mask Font::Render(const std::string& utf8, int pixelSize, int* baseline) const {
  GlyphSource& g = *glyphs_;
  g.SetSize(pixelSize);
  int ascent = static_cast<int>((g.Ascender() + 63) / 64);
  int descent = static_cast<int>((-g.Descender() + 63) / 64);
  int pad = 2;
  // Measure leaves the source at this same size, so the drawing below is unaffected. The extra
  // room takes in glyphs reaching past their advance; whatever still falls outside is clipped in
  // the loop.
  int width = Measure(utf8, pixelSize) + 2 * pad + 2;
  int height = ascent + descent + 2 * pad;
  Mask m(width, height);
  *baseline = pad + ascent;
  std::int64_t pen = static_cast<std::int64_t>(pad) * 64;
  unsigned prev = 0;
  for (std::uint32_t cp : DecodeUtf8(utf8)) {
    const unsigned gi = g.Index(cp);
    if (gi == 0) continue;  // as in Measure
    if (prev && g.HasKerning()) pen += g.Kerning(prev, gi);
    const Glyph bm = g.Draw(cp);
    // Only the drawing position is rounded, to the nearest pixel; the pen keeps its 64ths so
    // errors don't build up. A pen at 228 (3.56 pixels) draws at 4.
    int gx = static_cast<int>((pen + 32) / 64) + bm.left;
    int gy = *baseline - bm.top;
    for (int r = 0; r < bm.rows; ++r)
      for (int col = 0; col < bm.width; ++col) {
        int x = gx + col, y = gy + r;
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        double v = bm.coverage[static_cast<long>(r) * bm.pitch + col] / 255.0;
        double& dst = m.Ref(x, y);
        // Where neighbouring glyphs overlap the stronger coverage wins, so a glyph's empty corner
        // cannot erase the one before it.
        dst = std::max(dst, v);
      }
    pen += bm.advance;
    prev = gi;
  }
  return m;
}

Fonts::Fonts(std::unique_ptr<GlyphSource> regularGlyphs, std::unique_ptr<GlyphSource> boldGlyphs)
    : regular(std::move(regularGlyphs)), bold(std::move(boldGlyphs)) {}

// Paints from back to front: glow, shadow, outline, then the letters with their gradient. Returns
// the measured width of the text alone, without the room its effects take.
int DrawText(Canvas& c, const std::string& text, double x, double baseline, const TextStyle& st,
             Align align) {
  int base = 0;
  Mask glyphs = st.font->Render(text, st.size, &base);
  int width = st.font->Measure(text, st.size);
  double left = x;
  if (align == Align::Center) left = x - width / 2.0;
  if (align == Align::Right) left = x - width;
  // The widest effect decides: a glow radius of 6, a shadow blur of 3 and an outline of 2 ask for
  // 14, 10 and 5, so 14 is used.
  int pad =
      std::max({st.glowRadius * 2 + 2, st.shadowBlur * 2 + 4, static_cast<int>(st.outline) + 3});
  // Put the glyphs on a padded mask so blurs and outlines have room.
  Mask m(glyphs.width + 2 * pad, glyphs.height + 2 * pad);
  for (int y = 0; y < glyphs.height; ++y)
    for (int xx = 0; xx < glyphs.width; ++xx) m.Ref(xx + pad, y + pad) = glyphs.At(xx, y);
  // The 2 is Render's own left margin and must change with it. The line below needs no such term,
  // because `base` already includes the top margin.
  int ox = static_cast<int>(std::floor(left + 0.5)) - 2 - pad;
  int oy = static_cast<int>(std::floor(baseline + 0.5)) - base - pad;

  Mask body = m;
  // The shadow is blurred from this widened shape, so it matches the outlined letters.
  if (st.outline > 0.0) body = Dilate(m, static_cast<int>(std::floor(st.outline + 0.5)));
  if (st.glowOpacity > 0.0)
    c.DrawMask(Blur(Dilate(m, 1), st.glowRadius), ox, oy, st.glowColor, st.glowOpacity);
  if (st.shadowOpacity > 0.0)
    c.DrawMask(Blur(body, st.shadowBlur), ox + st.shadowDx, oy + st.shadowDy, st.shadowColor,
               st.shadowOpacity);
  if (st.outline > 0.0) c.DrawMask(body, ox, oy, st.outlineColor, 1.0);
  // The gradient runs from three quarters of the size above the baseline down to it: 30 pixels at
  // size 40.
  double top = oy + base + pad - st.size * 0.75, bottom = oy + base + pad;
  c.DrawMask(m, ox, oy, VGradient(top, bottom, {{0.0, st.top}, {1.0, st.bottom}}));
  return width;
}

// Fills each line with as many words as fit. A word wider than maxWidth is never split and gets a
// line of its own.
std::vector<std::string> WrapText(const Font& font, int size, const std::string& text,
                                  int maxWidth) {
  std::vector<std::string> lines;
  std::string line, word;
  auto flush = [&] {
    // An empty word comes from repeated spaces, which thus collapse into one.
    if (word.empty()) return;
    std::string tryLine = line.empty() ? word : line + " " + word;
    if (!line.empty() && font.Measure(tryLine, size) > maxWidth) {
      lines.push_back(line);
      line = word;
    } else {
      line = tryLine;
    }
    word.clear();
  };
  // Going byte by byte is fine for UTF-8, since no byte of a longer character equals a space or
  // newline.
  for (char ch : text) {
    if (ch == ' ')
      flush();
    else if (ch == '\n') {
      flush();
      // Pushed even when empty, so blank lines inside the text survive; a newline at the very end
      // adds no further line.
      lines.push_back(line);
      line.clear();
    } else
      word += ch;
  }
  flush();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace tamsor::puzzle_making
