// palette.cpp: the gold rule and the two text styles.
#include "puzzle_making/palette.h"

#include "puzzle_making/dmath.h"

namespace tamsor::puzzle_making {

// Draws the rule as a coloured row over a fainter ink row, each pixel weighted by where its centre
// lies between x0 and x1. The fade takes a quarter of the length at each end: from 0 to 100,
// pixels 25 to 74 have full strength.
void DrawRule(Canvas& c, double x0, double x1, double y, Color col, double opacity) {
  for (int x = static_cast<int>(x0); x < x1; ++x) {
    double t = (x + 0.5 - x0) / (x1 - x0);
    double f = SmoothStep(0.0, 0.25, t) * SmoothStep(0.0, 0.25, 1.0 - t);
    c.Blend(x, static_cast<int>(y), col, f * opacity);
    c.Blend(x, static_cast<int>(y) + 1, pal::kInk, f * opacity * 0.6);
  }
  // A small diamond in the middle.
  double cx = (x0 + x1) * 0.5;
  // Centred on y + 0.5, the middle of the coloured row when y is whole.
  c.FillShapeIn({static_cast<int>(cx - 6), static_cast<int>(y - 6), static_cast<int>(cx + 7),
                 static_cast<int>(y + 7)},
                Polygon({{cx, y - 3.5}, {cx + 3.5, y + 0.5}, {cx, y + 4.5}, {cx - 3.5, y + 0.5}}),
                col, opacity);
}

// The style keeps only a pointer to the font, so the font must outlive it. The outline starts at
// size 20; 19 gets none.
TextStyle GoldTitle(const Font& f, int size) {
  TextStyle st;
  st.font = &f;
  st.size = size;
  st.top = pal::kGoldLight;
  st.bottom = Hex(0xd89a38);
  st.outline = size >= 20 ? 1.0 : 0.0;
  st.outlineColor = Hex(0x2a1606);
  st.shadowOpacity = 0.8;
  st.shadowDx = 1;
  st.shadowDy = 2;
  st.shadowBlur = 2;
  st.shadowColor = pal::kInk;
  return st;
}

// Holds the font by pointer too, and leaves the outline at TextStyle's defaults.
TextStyle CreamText(const Font& f, int size) {
  TextStyle st;
  st.font = &f;
  st.size = size;
  st.top = pal::kCream;
  st.bottom = Hex(0xe0d2b0);
  st.shadowOpacity = 0.7;
  st.shadowDx = 1;
  st.shadowDy = 1;
  st.shadowBlur = 1;
  st.shadowColor = pal::kInk;
  return st;
}

}  // namespace tamsor::puzzle_making
