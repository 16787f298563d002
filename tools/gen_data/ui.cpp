// ui.cpp: panels, wells, buttons, the jigsaw emblem and the toolbar icons.
#include "ui.h"

#include <cmath>
#include <utility>

namespace tamsor::art {

namespace {

// Rounds outward so that partly covered edge pixels stay inside the box. With pad 1, a span from
// 10.5 to 20.2 becomes 9 to 22, where the upper bound is exclusive.
Box BoxOf(double x0, double y0, double x1, double y1, int pad) {
  return {static_cast<int>(std::floor(x0)) - pad, static_cast<int>(std::floor(y0)) - pad,
          static_cast<int>(std::ceil(x1)) + pad, static_cast<int>(std::ceil(y1)) + pad};
}

// Turns the shape by turning each sample point back by the same angle about (cx, cy). With y
// pointing down, a positive angle turns it clockwise on screen. Distances survive a rotation, so
// the result can still go through Offset and the other shape operations.
Sdf Rotate(Sdf a, double cx, double cy, double angle) {
  double s = Sin(angle), co = Cos(angle);
  return [a = std::move(a), cx, cy, s, co](double x, double y) {
    double dx = x - cx, dy = y - cy;
    return a(cx + dx * co + dy * s, cy - dx * s + dy * co);
  };
}

// An icon shape: a dark drop shadow, then a cream-to-gold face with a fine dark edge.
void IconShape(Canvas& c, const Sdf& s, Box box) {
  // The three fills go from back to front, and each covers most of the one before. What stays
  // visible is the shadow at the lower right and a 0.6 pixel edge around the face.
  c.FillShapeIn(box, Translate(Offset(s, 0.6), 1.0, 1.0), pal::kInk, 0.75);
  c.FillShapeIn(box, Offset(s, 0.6), Hex(0x2a1c08), 0.6);
  // The gradient follows the icon's box and not the shape, so all toolbar icons share one light.
  // For an icon at y it runs from y to y + 17.
  c.FillShapeIn(box, s,
                VGradient(box.y0 + 2, box.y1 - 2,
                          {{0.0, pal::kGoldLight}, {0.55, pal::kGold}, {1.0, Hex(0xc08830)}}));
}

// Vertices alternate between the outer and inner radius, clockwise, and with turn 0 the first
// points straight up. Five points give ten vertices, 36 degrees apart.
Sdf Star(double cx, double cy, double outer, double inner, int points, double turn) {
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < points * 2; ++i) {
    double a = turn + kPi * i / points;
    double r = (i % 2 == 0) ? outer : inner;
    pts.emplace_back(cx + Sin(a) * r, cy - Cos(a) * r);
  }
  return Polygon(pts);
}

}  // namespace

void DrawPanel(Canvas& c, double x0, double y0, double x1, double y1, double r, Color fillTop,
               Color fillBottom, bool shadow) {
  Sdf outer = RoundRect(x0, y0, x1, y1, r);
  // Taking the 2.5 inset off the radius as well keeps the gold rim equally wide round the corners.
  // Small radii stop at 0.5.
  Sdf inner = RoundRect(x0 + 2.5, y0 + 2.5, x1 - 2.5, y1 - 2.5, r > 2.5 ? r - 2.5 : 0.5);
  Box box = BoxOf(x0, y0, x1, y1, 1);
  if (shadow) c.Shadow(outer, box, 0, 4, 8, pal::kInk, 0.65);
  c.FillShapeIn(box, Offset(outer, 0.8), pal::kInk, 0.9);
  c.FillShapeIn(
      box, outer,
      VGradient(y0, y1, {{0.0, pal::kGoldLight}, {0.35, pal::kGold}, {1.0, pal::kGoldDark}}));
  c.FillShapeIn(box, inner, VGradient(y0, y1, {{0.0, fillTop}, {1.0, fillBottom}}));
  c.Bevel(inner, box, 4.0, 0.10, 0.22);
  // A dark hairline inside the gold, so the rim reads as a separate moulding.
  c.FillShapeIn(box, Ring(Offset(inner, -0.5), 0.5), pal::kInk, 0.45);
}

void DrawWell(Canvas& c, double x0, double y0, double x1, double y1, double r, Color fill) {
  Sdf s = RoundRect(x0, y0, x1, y1, r);
  // The lip shapes are grown by 1.0 and shifted by 0.8, so they reach 1.8 pixels past the well; a
  // pad of 2 holds them.
  Box box = BoxOf(x0, y0, x1, y1, 2);
  // The lip: light along the bottom and right, where the well's edge faces the light.
  c.FillShapeIn(box, Subtract(Translate(Offset(s, 1.0), 0.8, 0.8), s), Hex(0xffffff), 0.16);
  // The same crescent shifted the other way leaves a dark line outside the top and left edges.
  c.FillShapeIn(box, Subtract(Translate(Offset(s, 1.0), -0.8, -0.8), s), pal::kInk, 0.5);
  c.FillShapeIn(box, s, fill);
  // Shade cast inside along the top and left edges.
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      // Distances are taken at pixel centres and are negative inside. Beyond 0.5 the coverage
      // factor below is zero, so those pixels can be skipped.
      double d = s(x + 0.5, y + 0.5);
      if (d > 0.5) continue;
      // This measures against the well moved 3 pixels down and right, which makes the shade
      // lopsided. Half a pixel inside a straight left edge, d is -0.5 and shifted is 2.5, giving
      // full shade. The same depth at the right edge gives -3.5 and almost none. The shade fades
      // out about 7 pixels in from the left but 1 pixel in from the right.
      double shifted = s(x + 0.5 - 3.0, y + 0.5 - 3.0);
      double k = SmoothStep(-4.0, 1.0, shifted) * Clamp01(0.5 - d);
      c.Blend(x, y, pal::kInk, k * 0.55);
    }
}

void DrawButton(Canvas& c, double x0, double y0, double x1, double y1, double r,
                const std::string& label, const Font& font, int size, Look look) {
  Sdf outer = RoundRect(x0, y0, x1, y1, r);
  Sdf inner = RoundRect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, r - 2);
  Box box = BoxOf(x0, y0, x1, y1, 1);
  double h = y1 - y0;
  c.FillShapeIn(box, Offset(outer, 0.8), pal::kInk, 0.9);
  c.FillShapeIn(
      box, outer,
      VGradient(y0, y1, {{0.0, pal::kGoldLight}, {0.5, pal::kGold}, {1.0, pal::kGoldDark}}));
  // The stops at 0.48 and 0.52 make a near-hard break across the middle, like a reflection on
  // glass. On a button 40 high the change takes about 1.4 pixels. The pressed face has no such
  // break and runs from dark to light, so it looks sunken.
  std::vector<std::pair<double, Color>> body;
  if (look == Look::Idle)
    body = {
        {0.0, Hex(0x4a6ab4)}, {0.48, Hex(0x2a4488)}, {0.52, Hex(0x1c3270)}, {1.0, Hex(0x16285c)}};
  else if (look == Look::Hover)
    body = {
        {0.0, Hex(0xfff0c0)}, {0.48, Hex(0xf4c860)}, {0.52, Hex(0xe0a840)}, {1.0, Hex(0xb07a24)}};
  else
    body = {{0.0, Hex(0x9a6a20)}, {0.5, Hex(0xc08a34)}, {1.0, Hex(0xe0b058)}};
  c.FillShapeIn(box, inner, VGradient(y0 + 2, y1 - 2, body));
  if (look != Look::Pressed) {
    // Gloss on the upper half.
    Sdf gloss = Intersect(inner, RoundRect(x0 + 4, y0 + 3, x1 - 4, y0 + h * 0.5, r - 3));
    c.FillShapeIn(box, gloss,
                  VGradient(y0, y0 + h * 0.5, {{0.0, Hex(0xffffff)}, {1.0, Hex(0xffffff)}}),
                  look == Look::Hover ? 0.22 : 0.14);
  } else {
    // Subtracting the face moved by 2 pixels leaves a strip along the top and left, which reads as
    // shade from the rim. The label moves by one pixel to match.
    c.FillShapeIn(box, Subtract(inner, Translate(inner, 2, 2)), pal::kInk, 0.35);
  }
  int shift = look == Look::Pressed ? 1 : 0;
  TextStyle st;
  st.font = &font;
  st.size = size;
  // Idle buttons are blue and take light text with a dark shadow. Hover and pressed faces are
  // gold, so both colours swap over.
  if (look == Look::Idle) {
    st.top = pal::kCream;
    st.bottom = Hex(0xe8d4a0);
    st.shadowOpacity = 0.85;
    st.shadowColor = pal::kInk;
  } else {
    st.top = Hex(0x1a1230);
    st.bottom = Hex(0x2c1c10);
    st.shadowOpacity = 0.45;
    st.shadowColor = Hex(0xfff4d0);
  }
  st.shadowDx = 1;
  st.shadowDy = 1;
  st.shadowBlur = 1;
  // The baseline sits below the middle by 0.36 of the size, which centres letters 0.72 of the size
  // tall. For a button from 100 to 140 with size 20 it is 127.2.
  double baseline = (y0 + y1) * 0.5 + size * 0.36;
  DrawText(c, label, (x0 + x1) * 0.5 + shift, baseline + shift, st, Align::Center);
}

void DrawPieceEmblem(Canvas& c, double cx, double cy, double s, Color top, Color bottom) {
  double h = s * 0.5;
  Sdf body = RoundRect(cx - h, cy - h, cx + h, cy + h, s * 0.06);
  double tr = s * 0.17;
  // The neck runs one pixel into the body, so the union shows no seam.
  Sdf tabTop = Union(Circle(cx, cy - h - tr * 0.75, tr),
                     RoundRect(cx - tr * 0.55, cy - h - tr, cx + tr * 0.55, cy - h + 1, 0.5));
  Sdf tabRight = Union(Circle(cx + h + tr * 0.75, cy, tr),
                       RoundRect(cx + h - 1, cy - tr * 0.55, cx + h + tr, cy + tr * 0.55, 0.5));
  // The hollow is the right tab moved left by exactly s, so an equal piece alongside would fit
  // into it.
  Sdf blankLeft = Union(Circle(cx - h + tr * 0.75, cy, tr),
                        RoundRect(cx - h - 1, cy - tr * 0.55, cx - h + tr, cy + tr * 0.55, 0.5));
  Sdf shape = Subtract(Union(Union(body, tabTop), tabRight), blankLeft);
  Box box{static_cast<int>(cx - s), static_cast<int>(cy - s), static_cast<int>(cx + s) + 1,
          static_cast<int>(cy + s) + 1};
  c.Shadow(shape, box, 2, 3, 4, pal::kInk, 0.6);
  c.FillShapeIn(box, Offset(shape, 0.8), pal::kInk, 0.8);
  c.FillShapeIn(box, shape, VGradient(cy - h - tr * 2, cy + h, {{0.0, top}, {1.0, bottom}}));
  c.Bevel(shape, box, s * 0.08 + 1.0, 0.35, 0.35);
}

// Each case joins its parts into one shape before IconShape draws it, so no shadow or dark edge
// falls between the parts; details in other colours go on top afterwards. Any number outside 0 to
// 4 draws the rocking piece.
void DrawToolIcon(Canvas& c, int icon, double x, double y) {
  Box box{static_cast<int>(x) - 2, static_cast<int>(y) - 2, static_cast<int>(x) + 21,
          static_cast<int>(y) + 19};
  switch (icon) {
    case 0: {  // home: a house with a door
      Sdf roof = Polygon({{x + 0.5, y + 8.0},
                          {x + 9.0, y + 0.5},
                          {x + 17.5, y + 8.0},
                          {x + 15.5, y + 9.2},
                          {x + 9.0, y + 3.4},
                          {x + 2.5, y + 9.2}});
      Sdf walls = Polygon({{x + 4.0, y + 7.6},
                           {x + 9.0, y + 3.4},
                           {x + 14.0, y + 7.6},
                           {x + 14.0, y + 15.5},
                           {x + 4.0, y + 15.5}});
      Sdf chimney = RoundRect(x + 12.5, y + 1.5, x + 15.0, y + 6.5, 0.3);
      Sdf door = RoundRect(x + 7.6, y + 10.0, x + 10.4, y + 15.6, 0.8);
      // The door is cut out last, so it goes through the walls and shows the background. It ends
      // just below them, which leaves the doorway open at the bottom.
      IconShape(c, Subtract(Union(Union(roof, walls), chimney), door), box);
      break;
    }
    case 1: {  // magic wand with a star
      Sdf wand = Capsule(x + 2.0, y + 15.0, x + 10.5, y + 6.5, 1.35);
      Sdf star = Star(x + 12.8, y + 4.4, 4.6, 1.8, 5, 0.0);
      IconShape(c, Union(wand, star), box);
      // The handle lies on the wand's own axis with the same radius, so it recolours the lower end
      // without changing the outline.
      c.FillShapeIn(box, Capsule(x + 2.0, y + 15.0, x + 5.2, y + 11.8, 1.35), Hex(0x2a2040));
      c.FillShapeIn(box, Star(x + 4.5, y + 3.5, 1.8, 0.5, 4, 0.0), pal::kCream);
      c.FillShapeIn(box, Star(x + 16.5, y + 11.5, 1.8, 0.5, 4, 0.0), pal::kCream);
      break;
    }
    case 2: {  // eye
      // Two circles of radius 11 with centres 15 apart overlap in a lens 7 pixels high and about
      // 16 wide, centred on y + 8. The iris, 7.2 across, just touches both lids.
      Sdf lens = Intersect(Circle(x + 9.0, y + 15.5, 11.0), Circle(x + 9.0, y + 0.5, 11.0));
      IconShape(c, lens, box);
      c.FillShapeIn(box, Circle(x + 9.0, y + 8.0, 3.6), Hex(0x2a6ab0));
      c.FillShapeIn(box, Circle(x + 9.0, y + 8.0, 1.7), pal::kInk);
      c.FillShapeIn(box, Circle(x + 10.2, y + 6.8, 0.9), Hex(0xffffff));
      break;
    }
    case 3: {  // two beamed notes
      Sdf h1 = Ellipse(x + 4.6, y + 13.4, 3.0, 2.2);
      // The second head and stem are the first moved 9 right and 2 up. The beam slopes with them
      // and covers both stem tops.
      Sdf h2 = Ellipse(x + 13.6, y + 11.4, 3.0, 2.2);
      Sdf s1 = RoundRect(x + 6.5, y + 3.0, x + 8.0, y + 13.2, 0.3);
      Sdf s2 = RoundRect(x + 15.5, y + 1.0, x + 17.0, y + 11.2, 0.3);
      Sdf beam = Polygon(
          {{x + 6.5, y + 2.6}, {x + 17.0, y + 0.2}, {x + 17.0, y + 3.4}, {x + 6.5, y + 5.8}});
      IconShape(c, Union(Union(Union(h1, h2), Union(s1, s2)), beam), box);
      break;
    }
    case 4: {  // sparkle: a big four-point star and two small ones
      Sdf big = Star(x + 8.0, y + 8.5, 7.8, 1.9, 4, 0.0);
      Sdf small1 = Star(x + 15.2, y + 3.0, 3.0, 0.8, 4, 0.0);
      Sdf small2 = Star(x + 15.0, y + 13.6, 2.4, 0.7, 4, 0.0);
      IconShape(c, Union(big, Union(small1, small2)), box);
      break;
    }
    default: {  // rocking: a tilted piece over a swinging arc with arrowheads
      double cx = x + 9.0, cy = y + 6.5, s = 8.0, h = s * 0.5, tr = 1.5;
      Sdf body = RoundRect(cx - h, cy - h, cx + h, cy + h, 0.6);
      Sdf tab = Circle(cx, cy - h - 1.0, tr);
      Sdf tab2 = Circle(cx + h + 1.0, cy, tr);
      Sdf blank = Circle(cx - h + 1.0, cy, tr);
      Sdf piece = Rotate(Subtract(Union(Union(body, tab), tab2), blank), cx, cy, 0.35);
      // The extra function is negative only below y + 11 and within 7 pixels of the centre, so it
      // keeps just the bottom of the ring. The arc is lowest at y + 13.5 and ends near y + 12.2,
      // where the arrowheads cover the cut ends.
      Sdf arc = Intersect(Ring(Circle(x + 9.0, y - 6.0, 19.5), 0.85), [=](double px, double py) {
        return std::max(y + 11.0 - py, std::fabs(px - x - 9.0) - 7.0);
      });
      Sdf headL = Polygon({{x + 0.6, y + 11.8}, {x + 4.4, y + 9.4}, {x + 3.8, y + 14.6}});
      Sdf headR = Polygon({{x + 17.4, y + 11.8}, {x + 14.2, y + 14.6}, {x + 13.6, y + 9.4}});
      IconShape(c, Union(piece, Union(arc, Union(headL, headR))), box);
      break;
    }
  }
}

}  // namespace tamsor::art
