// layout.cpp: the interface artwork, items 0 to 30 of layout.dxg.
//
// Most items are drawn at fixed places over other fixed items (the game frame over the
// background, a caption over the frame). Each such item is painted onto a copy of what lies
// under it on the screen, so its soft edges blend into the real surroundings; the pixels it
// leaves alone become the colour key.
#include <array>
#include <cmath>
#include <string>

#include "art.h"
#include "media/display.h"
#include "puzzle_making/dmath.h"
#include "puzzle_making/jigsaw.h"
#include "ui.h"

namespace tamsor::art {

namespace {

constexpr int kScreenW = kScreenWidth, kScreenH = kScreenHeight;
// The toolbar buttons: where the game draws the highlight of each (its top-left corner).
constexpr int HoverX(int k) { return place::kToolbar[k].highlightX; }
constexpr int kHoverY = place::kToolHighlightY;
constexpr int kHighlightW = 22, kHighlightH = 20;
// Each icon sits 2 pixels right and 2 down from its highlight's corner.
constexpr int kIconDX = 2, kIconDY = 2;
// The caption of the toolbar button under the pointer.
constexpr int kToolCaptionX = place::kToolCaption.x, kToolCaptionY = place::kToolCaption.y;
constexpr int kToolCaptionW = 174, kToolCaptionH = 15;
// The menu's three buttons as drawn under the pointer; the bar holds them at rest.
constexpr int kBarX = place::kMenuBar.x, kBarY = place::kMenuBar.y, kBarW = 526, kBarH = 74;
constexpr std::array<Point, 3> kMenuButton = {place::kExitButton.lit, place::kAboutButton.lit,
                                              place::kPlayButton.lit};
constexpr int kMenuButtonW = 157, kMenuButtonH = 45;
// The intro's plate, and each caption on it, is the size the game blends the caption to.
constexpr int kPlateW = place::kIntroCaption.right - place::kIntroCaption.left;
constexpr int kPlateH = place::kIntroCaption.bottom - place::kIntroCaption.top;

Canvas Background() {
  Canvas c(kScreenW, kScreenH);
  c.Paint({0, 0, kScreenW, kScreenH}, [](double x, double y) {
    Color col = GradientAt({{0.0, Hex(0x1a2a5c)}, {0.55, Hex(0x101c46)}, {1.0, Hex(0x070e28)}},
                           y / kScreenH);
    double dx = (x - 330) / 420.0, dy = (y - 250) / 320.0;
    col = Add(col, Scale(Hex(0x1c2c60), Exp(-(dx * dx + dy * dy) * 2.0) * 0.8));
    double vx = (x - 400) / 400.0, vy = (y - 300) / 300.0;
    col = Scale(col, 1.0 - 0.35 * SmoothStep(0.5, 1.6, vx * vx + vy * vy));
    col = Add(col, Scale(Hex(0x0a0c14), Fbm(x / 2.0, y / 2.0, 1, 5) - 0.5));
    return col;
  });
  // A faint embossed jigsaw pattern across the whole background.
  JigsawCut cut(1979);
  auto owner = [&](int x, int y) {
    int sx = ((x + 40) * 2 / 3) % kPictureW, sy = ((y + 30) * 2 / 3) % kPictureH;
    return cut.Owner(sx, sy);
  };
  Mask edge(kScreenW, kScreenH);
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      int o = owner(x, y);
      if (o != owner(x + 1, y) || o != owner(x, y + 1)) edge.Ref(x, y) = 1.0;
    }
  Mask soft = Blur(edge, 2);
  c.DrawMask(soft, 1, 1, Hex(0x9ab0ff), 0.10);
  c.DrawMask(soft, 0, 0, pal::kInk, 0.20);
  return c;
}

// The frame of the game screen, bare: toolbar band, board, thumb track, tray and the lower
// panels. The highlight and the markers are painted over this bare toolbar, which is the same
// under every button.
Canvas BareGameFrame(const Canvas& bg) {
  Canvas c = bg;
  c.ClearTouched();
  DrawPanel(c, 4, 2, 636, 37, 8, pal::kBlue, pal::kNavy);
  // Board: a gold-rimmed panel with a dark well; faint marks show the corners of the cells.
  DrawPanel(c, 20, 39, 640, 505, 7, pal::kBlue, pal::kNavy);
  DrawWell(c, 26.5, 42.5, 633.5, 498.5, 4, Hex(0x0a1232));
  for (int r = 0; r <= kRows; ++r)
    for (int col = 0; col <= kCols; ++col) {
      int x = kCells.x + col * kCell, y = kCells.y + r * kCell;
      if (col == 0 || col == kCols || r == 0 || r == kRows) continue;
      for (int k = -2; k <= 2; ++k) {
        c.Blend(x + k, y, Hex(0x3a4e8a), 0.5 - std::fabs(k) * 0.15);
        if (k != 0) c.Blend(x, y + k, Hex(0x3a4e8a), 0.5 - std::fabs(k) * 0.15);
      }
    }
  // Thumb track.
  DrawWell(c, place::kThumbX, place::kThumbTop, 657, 510, 7.5, Hex(0x060a1e));
  // Tray: a tall panel on the right with a well the pieces stand in.
  DrawPanel(c, 659, -20, 820, 548, 10, pal::kBlue, pal::kNavy);
  DrawWell(c, 665, 40, 793, 502, 6, Hex(0x0b1436));
  // Lower panel, and a small plate under the tray.
  DrawPanel(c, 4, 512, 652, 596, 8, pal::kBlue, pal::kNavy);
  DrawPanel(c, 659, 553, 796, 596, 8, pal::kBlue, pal::kNavy);
  return c;
}

// The finished frame: the bare one with the six button icons, the caption slot, the name of
// the game and the plate under the tray.
Canvas GameFrame(const Canvas& bare, const Fonts& fonts) {
  Canvas c = bare;
  DrawPieceEmblem(c, 23.5, 20.5, 12, pal::kGoldLight, pal::kGold);
  for (int k = 0; k < place::kToolButtonCount; ++k)
    DrawToolIcon(c, k, HoverX(k) + kIconDX, kHoverY + kIconDY);
  DrawWell(c, 242, 10, 428, 32, 5, Hex(0x070c22));
  TextStyle logo = GoldTitle(fonts.bold, 15);
  logo.outline = 0;
  DrawText(c, media::kGameTitle, 533, 25, logo, Align::Center);
  DrawPieceEmblem(c, 690, 575, 14, pal::kGoldLight, pal::kGold);
  // The game draws no counters: the plate names the puzzle, not how many pieces are left.
  DrawText(c, "12 x 9", 745, 580, CreamText(fonts.bold, 13), Align::Center);
  return c;
}

// The lower strip: the frame's lower panel with a dark channel where the sparks rise, and a tip.
Canvas LowerStrip(const Canvas& game, const Fonts& fonts) {
  Canvas c = game.Crop(place::kLowerStrip.x, place::kLowerStrip.y, kScreenW,
                       kScreenH - place::kLowerStrip.y);
  DrawWell(c, 64, 10, 508, 71, 8, Hex(0x040818));
  // The channel's glass: a faint blue gleam along its floor.
  c.FillShapeIn({66, 12, 506, 70}, RoundRect(68, 44, 504, 69, 6),
                VGradient(44, 69, {{0.0, Hex(0x040818)}, {1.0, Hex(0x102a58)}}), 0.8);
  TextStyle tip = CreamText(fonts.regular, 11);
  DrawText(c, "Drop a piece near", 580, 35, tip, Align::Center);
  DrawText(c, "its place and it", 580, 50, tip, Align::Center);
  DrawText(c, "snaps in.", 580, 65, tip, Align::Center);
  return c;
}

// An arrow button at the end of the tray, 144 x 38.
Canvas TrayArrow(const Canvas& game, int y, bool up, Look look) {
  Canvas c = game.Crop(place::kUpArrow.x, y, kScreenW - place::kUpArrow.x, 38);
  Sdf shape = RoundRect(4, 2, 141, 36, 9);
  Box box{0, 0, 144, 38};
  c.Shadow(shape, box, 0, 2, 3, pal::kInk, 0.5);
  c.FillShapeIn(box, Offset(shape, 0.8), pal::kInk, 0.9);
  c.FillShapeIn(
      box, shape,
      VGradient(2, 36, {{0.0, pal::kGoldLight}, {0.5, pal::kGold}, {1.0, pal::kGoldDark}}));
  Sdf inner = RoundRect(6, 4, 139, 34, 7);
  std::vector<std::pair<double, Color>> body;
  if (look == Look::Idle)
    body = {
        {0.0, Hex(0x4a6ab4)}, {0.48, Hex(0x2a4488)}, {0.52, Hex(0x1c3270)}, {1.0, Hex(0x16285c)}};
  else if (look == Look::Hover)
    body = {
        {0.0, Hex(0x6a90e0)}, {0.48, Hex(0x3c5eb0)}, {0.52, Hex(0x2c4a98)}, {1.0, Hex(0x203c80)}};
  else
    body = {{0.0, Hex(0x9a6a20)}, {0.5, Hex(0xc08a34)}, {1.0, Hex(0xe0b058)}};
  c.FillShapeIn(box, inner, VGradient(4, 34, body));
  if (look != Look::Pressed)
    c.FillShapeIn(box, Intersect(inner, RoundRect(8, 5, 137, 19, 6)), Hex(0xffffff),
                  look == Look::Hover ? 0.2 : 0.13);
  double cy = 19 + (look == Look::Pressed ? 1 : 0), cx = 72.5 + (look == Look::Pressed ? 1 : 0);
  Sdf chevron = up ? Polygon({{cx - 11, cy + 5}, {cx, cy - 6}, {cx + 11, cy + 5}})
                   : Polygon({{cx - 11, cy - 5}, {cx, cy + 6}, {cx + 11, cy - 5}});
  c.FillShapeIn(box, Translate(Offset(chevron, 0.8), 1, 1), pal::kInk, 0.7);
  Color chev = look == Look::Pressed ? Hex(0x2a1808)
                                     : (look == Look::Hover ? Hex(0xffffff) : pal::kGoldLight);
  c.FillShapeIn(box, chevron,
                VGradient(cy - 6, cy + 6, {{0.0, chev}, {1.0, Mix(chev, pal::kGold, 0.5)}}));
  return c;
}

// The thumb of the scroller, 16 x 45, painted over the middle of its track.
Canvas Thumb(const Canvas& game, Look look) {
  Canvas c = game.Crop(place::kThumbX, 240, 16, place::kThumbHeight);
  Sdf shape = RoundRect(0.5, 0.5, 15.5, 44.5, 6.5);
  Box box{0, 0, 16, 45};
  c.FillShapeIn(box, shape, pal::kInk);
  Sdf face = RoundRect(1.5, 1.5, 14.5, 43.5, 5.5);
  Color a, b;
  if (look == Look::Idle) {
    a = Hex(0x8aa4e0);
    b = Hex(0x2a3c78);
  } else if (look == Look::Hover) {
    a = Hex(0xc0d4ff);
    b = Hex(0x3c5aa8);
  } else {
    a = pal::kGoldLight;
    b = Hex(0xa06a1c);
  }
  // Lit like a rod: bright on the left, dark on the right.
  c.FillShapeIn(box, face, [&](double x, double) { return Mix(a, b, SmoothStep(1.5, 14.5, x)); });
  c.Bevel(face, box, 2.0, 0.3, 0.3);
  for (int k = -1; k <= 1; ++k) {
    double y = 22.5 + k * 4;
    c.FillShapeIn(box, Capsule(4.5, y, 11.5, y, 0.7), pal::kInk, 0.55);
    c.FillShapeIn(box, Capsule(4.5, y + 1, 11.5, y + 1, 0.6), Hex(0xffffff), 0.35);
  }
  return c;
}

// The highlight around a toolbar icon: a gold ring with a soft glow, hollow in the middle.
Canvas Highlight(const Canvas& bare) {
  Canvas c = bare.Crop(HoverX(0), kHoverY, kHighlightW, kHighlightH);
  c.ClearTouched();
  Sdf ring = RoundRect(1.0, 1.0, kHighlightW - 1.0, kHighlightH - 1.0, 5.0);
  Box box{0, 0, kHighlightW, kHighlightH};
  c.FillShapeIn(box, Ring(ring, 1.4), Hex(0xfff0b0), 0.35);
  c.FillShapeIn(box, Ring(ring, 0.75),
                VGradient(0, kHighlightH, {{0.0, Hex(0xffffff)}, {1.0, pal::kGold}}));
  return c;
}

// The markers over the toolbar buttons: a green badge with a tick while the placing aid is
// armed, and a red badge with a bar over a switch that is off.
Canvas Marker(const Canvas& bare, int x, bool armed) {
  Canvas c = bare.Crop(x, place::kMarkerY, 12, 11);
  c.ClearTouched();
  Box box{0, 0, 12, 11};
  Sdf disc = Circle(6.0, 5.5, 5.0);
  c.FillShapeIn(box, Offset(disc, 0.9), pal::kInk, 0.95);
  Color top = armed ? Hex(0x9af0a0) : Hex(0xff8a7a);
  Color bottom = armed ? Hex(0x1e8a34) : Hex(0xa81c18);
  c.FillShapeIn(box, disc, VGradient(0.5, 10.5, {{0.0, top}, {1.0, bottom}}));
  if (armed)
    c.FillShapeIn(box, Union(Capsule(3.4, 5.6, 5.3, 7.6, 0.85), Capsule(5.3, 7.6, 8.8, 3.4, 0.85)),
                  Hex(0xffffff));
  else
    c.FillShapeIn(box, Capsule(3.3, 8.2, 8.7, 2.8, 0.95), Hex(0xffffff));
  return c;
}

media::ImageItem ToolCaptions(const Canvas& game, const Fonts& fonts) {
  const char* names[6] = {"Menu", "Placing aid", "Hint", "Music", "Sparks", "Rocking"};
  Canvas sheet(kToolCaptionW, kToolCaptionH * 6);
  Canvas under = game.Crop(kToolCaptionX, kToolCaptionY, kToolCaptionW, kToolCaptionH);
  for (int k = 0; k < 6; ++k) {
    Canvas one = under;
    TextStyle st = CreamText(fonts.bold, 12);
    st.top = pal::kGoldLight;
    st.bottom = pal::kGold;
    DrawText(one, names[k], (428 + 242) / 2.0 - kToolCaptionX, 11.5, st, Align::Center);
    sheet.Paste(one, 0, k * kToolCaptionH);
  }
  media::ImageItem item = sheet.ToItem();
  item.patternWidth = kToolCaptionW;
  item.patternHeight = kToolCaptionH;
  return item;
}

Canvas CompletionCaption(const Canvas& game, const Fonts& fonts) {
  Canvas c = game.Crop(place::kCompletionCaption.x, place::kCompletionCaption.y, 512, 72);
  c.ClearTouched();
  TextStyle st = GoldTitle(fonts.bold, 34);
  st.outline = 1.5;
  st.glowOpacity = 0.55;
  st.glowRadius = 6;
  st.glowColor = Hex(0xffc860);
  DrawText(c, "Puzzle complete!", 256, 50, st, Align::Center);
  // Two sparkles at the ends.
  for (double x : {62.0, 450.0}) {
    c.FillShapeIn({static_cast<int>(x) - 12, 22, static_cast<int>(x) + 12, 50},
                  Polygon({{x, 24},
                           {x + 2.5, 33.5},
                           {x + 10, 36},
                           {x + 2.5, 38.5},
                           {x, 48},
                           {x - 2.5, 38.5},
                           {x - 10, 36},
                           {x - 2.5, 33.5}}),
                  pal::kGoldLight);
  }
  return c;
}

Canvas SidePanel(const Canvas& bg, const Fonts& fonts) {
  Canvas c =
      bg.Crop(place::kSidePanel.x, place::kSidePanel.y, kScreenW - place::kSidePanel.x, kScreenH);
  DrawPanel(c, 4, -16, 214, 616, 12, Hex(0x1a2a5e), Hex(0x0c1638));
  DrawPieceEmblem(c, 100, 74, 50, pal::kGoldLight, Hex(0xc8902c));
  DrawText(c, "Tamsor", 100, 154, GoldTitle(fonts.bold, 36), Align::Center);
  TextStyle sub = CreamText(fonts.bold, 15);
  DrawText(c, "G A M E   2 0 0 4", 100, 178, sub, Align::Center);
  DrawRule(c, 30, 172, 196, pal::kGold);
  TextStyle body = CreamText(fonts.regular, 13);
  const char* lines[] = {
      "Two pictures,",       "108 pieces each,", "and all the time", "in the world.", "",
      "Tip: the eye button", "shows where the",  "pieces belong."};
  double y = 232;
  for (const char* l : lines) {
    DrawText(c, l, 100, y, body, Align::Center);
    y += 19;
  }
  DrawRule(c, 30, 172, 380, pal::kGold, 0.6);
  // Three stacked pieces as a small picture.
  DrawPieceEmblem(c, 70, 440, 30, Hex(0x8ab0ff), Hex(0x3a58a8));
  DrawPieceEmblem(c, 128, 452, 30, Hex(0xff9a8a), Hex(0xb04a3a));
  DrawPieceEmblem(c, 98, 492, 30, pal::kGoldLight, pal::kGold);
  TextStyle small = CreamText(fonts.regular, 11);
  DrawText(c, "\xC2\xA9 2004 Tamsor Studio", 100, 584, small, Align::Center);
  return c;
}

Canvas MenuPanel(const Canvas& bg, const Fonts& fonts) {
  Canvas c = bg.Crop(place::kMenuPanel.x, place::kMenuPanel.y, 580, 448);
  DrawPanel(c, 0, 0, 580, 448, 12, pal::kPanelFill, pal::kPanelFill);
  // Top right, under the first caption: the invitation.
  TextStyle head = GoldTitle(fonts.bold, 20);
  DrawText(c, "Choose a picture", 430, 136, head, Align::Center);
  DrawRule(c, 342, 518, 148, pal::kGold, 0.7);
  TextStyle body = CreamText(fonts.regular, 13);
  DrawText(c, "Click one to choose it,", 430, 170, body, Align::Center);
  DrawText(c, "then press Play below.", 430, 188, body, Align::Center);
  // Bottom left, beside the second picture: a large emblem as a watermark.
  Canvas mark = c;
  DrawPieceEmblem(mark, 80, 330, 74, Hex(0x2c4284), Hex(0x182a5c));
  for (int y = 240; y < 430; ++y)
    for (int x = 10; x < 150; ++x) c.Set(x, y, Pack(Mix(c.GetC(x, y), mark.GetC(x, y), 0.55)));
  return c;
}

Canvas MenuBar(const Canvas& menu, const Fonts& fonts) {
  Canvas c = menu.Crop(kBarX, kBarY, kBarW, kBarH);
  DrawPanel(c, 2, 4, kBarW - 2, kBarH - 3, 12, pal::kBlue, pal::kNavy);
  const char* labels[3] = {"Exit", "About", "Play"};
  for (int k = 0; k < 3; ++k) {
    double x0 = kMenuButton[k].x - kBarX, y0 = kMenuButton[k].y - kBarY;
    DrawButton(c, x0, y0, x0 + kMenuButtonW, y0 + kMenuButtonH, 10, labels[k], fonts.bold, 18,
               Look::Idle);
  }
  return c;
}

Canvas MenuButtonHover(const Canvas& bar, int k, const Fonts& fonts) {
  const char* labels[3] = {"Exit", "About", "Play"};
  // The bar under the button, so the rounded corners show the bar.
  Canvas c =
      bar.Crop(kMenuButton[k].x - kBarX, kMenuButton[k].y - kBarY, kMenuButtonW, kMenuButtonH);
  Canvas plain = c;
  DrawButton(c, 0, 0, kMenuButtonW, kMenuButtonH, 10, labels[k], fonts.bold, 18, Look::Hover);
  (void)plain;
  return c;
}

// The selection frame: a gold ring with a glow, five pixels outside the thumbnail.
Canvas SelectionFrame(const Canvas& menu, Point at, Point thumb) {
  const int x = at.x, y = at.y, thumbX = thumb.x, thumbY = thumb.y;
  int x1 = thumbX + kThumbW + 11, y1 = thumbY + kThumbH + 11;
  Canvas c = menu.Crop(x, y, x1 - x, y1 - y);
  c.ClearTouched();
  double l = thumbX - x - 5.0, t = thumbY - y - 5.0, r = l + kThumbW + 10.0, b = t + kThumbH + 10.0;
  Sdf ring = RoundRect(l, t, r, b, 7);
  Box box{0, 0, c.Width(), c.Height()};
  // Glow outside the ring only: the thumbnail inside stays untouched.
  Mask glow = ShapeMask(c.Width(), c.Height(), Ring(ring, 1.6));
  glow = Blur(glow, 6);
  Mask hole = ShapeMask(c.Width(), c.Height(), Offset(ring, -1.0));
  for (std::size_t i = 0; i < glow.a.size(); ++i) glow.a[i] *= 1.0 - hole.a[i];
  c.DrawMask(glow, 0, 0, Hex(0xffc860), 0.9);
  c.FillShapeIn(box, Ring(ring, 2.2), pal::kInk, 0.8);
  c.FillShapeIn(
      box, Ring(ring, 1.5),
      VGradient(t, b, {{0.0, pal::kGoldLight}, {0.5, pal::kGold}, {1.0, pal::kGoldLight}}));
  // Diamonds on the corners.
  for (auto [cx, cy] : {std::pair{l + 2, t + 2}, {r - 2, t + 2}, {l + 2, b - 2}, {r - 2, b - 2}}) {
    Sdf d = Polygon({{cx, cy - 5.5}, {cx + 5.5, cy}, {cx, cy + 5.5}, {cx - 5.5, cy}});
    c.FillShapeIn(box, Offset(d, 0.9), pal::kInk, 0.9);
    c.FillShapeIn(box, d, VGradient(cy - 5, cy + 5, {{0.0, Hex(0xffffff)}, {1.0, pal::kGold}}));
  }
  return c;
}

Canvas AboutPanel(const Canvas& bg, const Fonts& fonts) {
  Canvas c = bg.Crop(place::kAboutPanel.x, place::kAboutPanel.y, 540, 458);
  DrawPanel(c, 0, 0, 540, 458, 14, Hex(0x1a2a5e), Hex(0x0e1a42));
  DrawPieceEmblem(c, 52, 52, 34, pal::kGoldLight, Hex(0xc8902c));
  DrawPieceEmblem(c, 488, 52, 34, pal::kGoldLight, Hex(0xc8902c));
  DrawText(c, media::kGameTitle, 270, 58, GoldTitle(fonts.bold, 30), Align::Center);
  DrawText(c, "A jigsaw puzzle game by Tamsor Studio", 270, 84, CreamText(fonts.regular, 14),
           Align::Center);
  DrawRule(c, 90, 450, 102, pal::kGold);

  TextStyle head = GoldTitle(fonts.bold, 17);
  TextStyle body = CreamText(fonts.regular, 13);
  DrawText(c, "How to play", 40, 136, head);
  const char* how[] = {"Choose one of the two pictures on the menu and press Play.",
                       "The pieces wait in the tray on the right: scroll it with the",
                       "thumb, the arrows or the Up and Down keys.",
                       "Drag a piece onto the board. Dropped near its place it snaps",
                       "in; dropped anywhere else it goes back to the tray."};
  double y = 160;
  for (int i = 0; i < 5; ++i) {
    if (i == 0 || i == 1 || i == 3)
      c.FillShapeIn({40, static_cast<int>(y) - 10, 52, static_cast<int>(y) + 2},
                    Circle(45.5, y - 4.5, 2.5), pal::kGold);
    DrawText(c, how[i], 56, y, body);
    y += 20;
  }
  DrawText(c, "The toolbar", 40, 284, head);
  const char* tools[6] = {"Back to the menu",          "Placing aid for one piece",
                          "Hint picture on the board", "Music on and off",
                          "Sparks on and off",         "Rocking pieces in the tray"};
  for (int k = 0; k < 6; ++k) {
    int col = k / 3, row = k % 3;
    double x = 40 + col * 250, yy = 300 + row * 28;
    DrawWell(c, x, yy, x + 24, yy + 22, 5, Hex(0x070c22));
    DrawToolIcon(c, k, x + 3, yy + 3);
    DrawText(c, tools[k], x + 32, yy + 16, body);
  }
  DrawRule(c, 90, 450, 400, pal::kGold, 0.6);
  TextStyle small = CreamText(fonts.regular, 12);
  DrawText(c, "Pictures, music and programming: the Tamsor Studio team.", 270, 424, small,
           Align::Center);
  DrawText(c, "\xC2\xA9 2004 Tamsor Studio. Thank you for playing!", 270, 442, small,
           Align::Center);
  return c;
}

Canvas BackButton(const Canvas& bg, const Fonts& fonts, Look look) {
  Canvas c = bg.Crop(place::kBackButton.x, place::kBackButton.y, 97, 51);
  c.ClearTouched();
  Sdf shape = RoundRect(1.5, 15.5, 96, 50.5, 9);
  Box box{0, 0, 97, 51};
  c.Shadow(shape, box, 0, 2, 3, pal::kInk, 0.6);
  DrawButton(c, 1.5, 15.5, 96, 50.5, 9, "", fonts.bold, 16, look);
  TextStyle st = CreamText(fonts.bold, 16);
  Color arrow = pal::kCream;
  if (look != Look::Idle) {
    st.top = Hex(0x1a1230);
    st.bottom = Hex(0x2c1c10);
    st.shadowColor = Hex(0xfff4d0);
    st.shadowOpacity = 0.45;
    arrow = Hex(0x1a1230);
  }
  DrawText(c, "Back", 58, 39, st, Align::Center);
  c.FillShapeIn(box, Polygon({{16, 33}, {26, 26.5}, {26, 39.5}}), arrow);
  return c;
}

Canvas IntroPlate() {
  Canvas c(kPlateW, kPlateH);
  c.Paint({0, 0, kPlateW, kPlateH}, [](double x, double y) {
    double dx = (x - 150) / 150.0, dy = (y - 26) / 30.0;
    return Scale(Hex(0x1a2a60), Exp(-(dx * dx * 1.5 + dy * dy) * 2.0) * 0.9);
  });
  for (int x = 0; x < 300; ++x) {
    double t = (x + 0.5) / 300.0;
    double f = SmoothStep(0.0, 0.35, t) * SmoothStep(0.0, 0.35, 1.0 - t);
    c.Blend(x, 2, pal::kGold, f * 0.9);
    c.Blend(x, 49, pal::kGold, f * 0.9);
  }
  return c;
}

media::ImageItem IntroCaptions(const Canvas& plate, const Fonts& fonts) {
  Canvas sheet(kPlateW, 2 * kPlateH);
  Canvas first = plate;
  TextStyle title = GoldTitle(fonts.bold, 26);
  title.glowOpacity = 0.5;
  title.glowRadius = 5;
  DrawText(first, media::kGameTitle, 150, 36, title, Align::Center);
  Canvas second = plate;
  TextStyle line = CreamText(fonts.regular, 18);
  line.glowOpacity = 0.25;
  line.glowRadius = 4;
  line.glowColor = Hex(0x8ab0ff);
  DrawText(second, "a Tamsor Studio production", 150, 33, line, Align::Center);
  sheet.Paste(first, 0, 0);
  sheet.Paste(second, 0, kPlateH);
  media::ImageItem item = sheet.ToItem();
  item.patternWidth = kPlateW;
  item.patternHeight = kPlateH;
  return item;
}

// One tile of the shutter: five steel slats of a roller blind; tiles side by side and one
// above the other make a closed blind without a seam.
Canvas ShutterTile() {
  Canvas c(place::kShutterTile, place::kShutterTile);
  c.Paint({0, 0, 50, 50}, [](double x, double y) {
    double s = std::fmod(y, 10.0);
    Color col = GradientAt({{0.0, Hex(0x0a1028)},
                            {0.1, Hex(0x7a90c8)},
                            {0.25, Hex(0x4a62a0)},
                            {0.7, Hex(0x263a74)},
                            {0.9, Hex(0x18285a)},
                            {1.0, Hex(0x0a1028)}},
                           s / 10.0);
    // Brushed metal: fine streaks along the slats.
    double streak = HashUnit(static_cast<int>(y), 0, 77) * 0.5 +
                    HashUnit(static_cast<int>(x) / 7, static_cast<int>(y), 78) * 0.5;
    return Add(col, Scale(Hex(0x0c0c14), streak - 0.5));
  });
  // A gold line down the middle slat gives the closed blind a trim.
  for (int x = 0; x < 50; ++x) c.Blend(x, 22, pal::kGold, 0.35);
  return c;
}

}  // namespace

ItemList MakeLayout(const Fonts& fonts) {
  Canvas bg = Background();
  Canvas bare = BareGameFrame(bg);
  Canvas game = GameFrame(bare, fonts);
  Canvas side = SidePanel(bg, fonts);
  Canvas panel = MenuPanel(bg, fonts);
  Canvas menu = bg;
  menu.Paste(panel, place::kMenuPanel.x, place::kMenuPanel.y);
  menu.Paste(side, place::kSidePanel.x, place::kSidePanel.y);
  Canvas bar = MenuBar(menu, fonts);
  Canvas plate = IntroPlate();

  ItemList items(item::kLayoutCount);
  items[item::kBackground] = bg.ToItem();
  const Look looks[item::kLookCount] = {Look::Idle, Look::Hover, Look::Pressed};
  for (int s = 0; s < item::kLookCount; ++s) {
    items[item::kUpArrow + s] = TrayArrow(game, place::kUpArrow.y, true, looks[s]).ToItem();
    items[item::kDownArrow + s] = TrayArrow(game, place::kDownArrow.y, false, looks[s]).ToItem();
    items[item::kThumb + s] = Thumb(game, looks[s]).ToItem();
  }
  items[item::kGameFrame] = game.ToKeyedItem();
  items[item::kToolHighlight] = Highlight(bare).ToKeyedItem();
  items[item::kAidMarker] =
      Marker(bare, place::ToolAt(place::kAidButton).markerX, true).ToKeyedItem();
  items[item::kOffMarker] =
      Marker(bare, place::ToolAt(place::kHintButton).markerX, false).ToKeyedItem();
  items[item::kLowerStrip] = LowerStrip(game, fonts).ToItem();
  items[item::kSidePanel] = side.ToItem();
  items[item::kMenuPanel] = panel.ToItem();
  items[item::kMenuBar] = bar.ToItem();
  items[item::kSelectionFrame0] =
      SelectionFrame(menu, place::kSelectionFrame0, place::kThumbnail0).ToKeyedItem();
  items[item::kSelectionFrame1] =
      SelectionFrame(menu, place::kSelectionFrame1, place::kThumbnail1).ToKeyedItem();
  for (int k = 0; k < 3; ++k)
    items[item::kExitButtonLit + k] = MenuButtonHover(bar, k, fonts).ToItem();
  items[item::kShutterTile] = ShutterTile().ToItem();
  items[item::kAboutPanel] = AboutPanel(bg, fonts).ToItem();
  items[item::kBackButton] = BackButton(bg, fonts, Look::Idle).ToKeyedItem();
  items[item::kBackButtonLit] = BackButton(bg, fonts, Look::Hover).ToKeyedItem();
  items[item::kToolCaptions] = ToolCaptions(game, fonts);
  items[item::kCompletionCaption] = CompletionCaption(game, fonts).ToKeyedItem();
  items[item::kIntroCaptions] = IntroCaptions(plate, fonts);
  items[item::kIntroPlate] = plate.ToItem();
  return items;
}

}  // namespace tamsor::art
