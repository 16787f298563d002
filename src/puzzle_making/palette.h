// palette.h: the game's colours, night blue and old gold, with the gold rule and the two text
// styles that a puzzle's caption and the interface artwork share.
#pragma once

#include "puzzle_making/canvas.h"
#include "puzzle_making/text.h"

namespace tamsor::puzzle_making {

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

// A thin gold rule that fades out at both ends.
void DrawRule(Canvas& c, double x0, double x1, double y, Color col, double opacity = 1.0);

// Text styles shared by the screens.
TextStyle GoldTitle(const Font& f, int size);
TextStyle CreamText(const Font& f, int size);

}  // namespace tamsor::puzzle_making
