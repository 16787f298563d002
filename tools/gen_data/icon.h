// icon.h: the game's desktop icon: one jigsaw piece cut from the sunset lake picture, with a
// gold rim, on a transparent ground; as pixels at any size and as a scalable SVG drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox.h"

namespace tamsor::art {

// The sizes installed under hicolor.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// A size x size icon painted from `picture` (600 x 450), pixels 0xAARRGGBB.
std::vector<std::uint32_t> PaintIcon(const Canvas& picture, int size);

// The same icon as an SVG document: the piece's outline in shapes, filled with the picture's
// colours top to bottom.
std::string IconSvg(const Canvas& picture);

// Writes hicolor/NxN/apps/NAME.png for every size and hicolor/scalable/apps/NAME.svg under dir.
void WriteIcons(const std::string& dir, const std::string& name, const Canvas& picture);

// The installed page's icons under dir: icon-192.png, the desktop's icon at that size, and
// icon-maskable-512.png, the same piece inside the middle three fifths of a night blue square,
// so a phone may cut the square to any shape without touching the piece. Both are palette PNGs
// of 256 colours, half the size of full colour: the page's weight has a budget. (A larger icon
// for other uses is the scalable SVG.)
void WriteWebIcons(const std::string& dir, const Canvas& picture);

// The maskable icon's pixels (opaque, 0xFFRRGGBB) at size x size.
std::vector<std::uint32_t> PaintMaskableIcon(const Canvas& picture, int size);

}  // namespace tamsor::art
