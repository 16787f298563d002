// ui.h: the interface's building blocks in its palette (puzzle_making/palette.h): panels,
// wells, glossy buttons, the jigsaw emblem and the toolbar icons.
#pragma once

#include <string>

#include "toolbox.h"

namespace tamsor::art {

enum class Look { Idle, Hover, Pressed };

// A raised panel: soft drop shadow, gold rim, blue body with a gentle bevel.
void DrawPanel(Canvas& c, double x0, double y0, double x1, double y1, double r, Color fillTop,
               Color fillBottom, bool shadow = true);
// A recessed well: dark, with shade along its top and left inner edges.
void DrawWell(Canvas& c, double x0, double y0, double x1, double y1, double r, Color fill);
// A glossy button in the look of its state, with a centred label.
void DrawButton(Canvas& c, double x0, double y0, double x1, double y1, double r,
                const std::string& label, const Font& font, int size, Look look);
// A jigsaw piece emblem with a gold face, centred at (cx, cy), `s` pixels across.
void DrawPieceEmblem(Canvas& c, double cx, double cy, double s, Color top, Color bottom);
// The toolbar icons, each drawn in an 18 x 16 box with its top-left at (x, y):
// 0 home, 1 magic wand, 2 eye, 3 music note, 4 sparkle, 5 rocking piece.
void DrawToolIcon(Canvas& c, int icon, double x, double y);

}  // namespace tamsor::art
