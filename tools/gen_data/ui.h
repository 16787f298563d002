// ui.h: the interface's one palette and its building blocks: panels, wells, glossy buttons,
// gold rings and the toolbar icons.
#pragma once

#include <string>

#include "canvas.h"
#include "text.h"

namespace tamsor::art {

// The palette: night blue and old gold.
namespace pal {
inline const Color kNavyDeep = Hex(0x070d24);
inline const Color kNavy = Hex(0x101c44);
inline const Color kBlue = Hex(0x1c2d62);
inline const Color kBlueLight = Hex(0x34508e);
inline const Color kSteel = Hex(0x5a74b0);
inline const Color kGold = Hex(0xe8b84e);
inline const Color kGoldLight = Hex(0xffe6a0);
inline const Color kGoldDark = Hex(0x8a5a18);
inline const Color kCream = Hex(0xf6ecd2);
inline const Color kInk = Hex(0x04081a);
inline const Color kRed = Hex(0xd83a34);
inline const Color kGreen = Hex(0x3cbf5a);
// The flat fill inside the menu panel, where the pictures' captions are drawn.
inline const Color kPanelFill = Hex(0x13204a);
}  // namespace pal

enum class Look { Idle, Hover, Pressed };

// A raised panel: soft drop shadow, gold rim, blue body with a gentle bevel.
void DrawPanel(Canvas& c, double x0, double y0, double x1, double y1, double r, Color fillTop,
               Color fillBottom, bool shadow = true);
// A recessed well: dark, with shade along its top and left inner edges.
void DrawWell(Canvas& c, double x0, double y0, double x1, double y1, double r, Color fill);
// A glossy button in the look of its state, with a centred label.
void DrawButton(Canvas& c, double x0, double y0, double x1, double y1, double r,
                const std::string& label, const Font& font, int size, Look look);
// A thin gold rule that fades out at both ends.
void DrawRule(Canvas& c, double x0, double x1, double y, Color col, double opacity = 1.0);
// A jigsaw piece emblem with a gold face, centred at (cx, cy), `s` pixels across.
void DrawPieceEmblem(Canvas& c, double cx, double cy, double s, Color top, Color bottom);
// The toolbar icons, each drawn in an 18 x 16 box with its top-left at (x, y):
// 0 home, 1 magic wand, 2 eye, 3 music note, 4 sparkle, 5 rocking piece.
void DrawToolIcon(Canvas& c, int icon, double x, double y);

// Text styles shared by the screens.
TextStyle GoldTitle(const Font& f, int size);
TextStyle CreamText(const Font& f, int size);

}  // namespace tamsor::art
