// caption.h: the caption beside a puzzle's menu thumbnail: its title in gold over a small rule
// and the piece count, 124 x 66 pixels.
#pragma once

#include <string>
#include <vector>

#include "puzzle_making/canvas.h"
#include "puzzle_making/text.h"

namespace tamsor::puzzle_making {

// How a title is set: its size in pixels and its one or two lines, the last ending in an
// ellipsis when the title had to be cut.
struct CaptionLines {
  int size = 0;
  std::vector<std::string> lines;
};

// A title goes on one line if it fits at 13 pixels or more, otherwise on two lines, as large
// as they fit down to 10 pixels; what still does not fit is cut off.
CaptionLines SetCaption(const Font& bold, const std::string& title);

// The caption painted on the menu panel's flat fill, which is what lies under both caption
// places; keyed outside the lettering when made into an item.
Canvas PaintCaption(const std::string& title, const Fonts& fonts);

}  // namespace tamsor::puzzle_making
