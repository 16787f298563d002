// caption.cpp: a puzzle's title set in one or two lines, cut if it must be, and painted.
#include "puzzle_making/caption.h"

#include "puzzle_making/palette.h"
#include "puzzle_making/puzzle.h"
#include "puzzle_making/title.h"

namespace tamsor::puzzle_making {

namespace {

constexpr int kRoom = kCaptionW - 6;  // the width the lines may take

}  // namespace

CaptionLines SetCaption(const Font& f, const std::string& title) {
  const int room = kRoom;
  int size = 17;
  std::vector<std::string> lines{title};
  while (size > 13 && f.Measure(title, size) > room) --size;
  if (f.Measure(title, size) > room) {
    for (size = 16;; --size) {
      lines = WrapText(f, size, title, room);
      bool fits = lines.size() <= 2;
      for (const auto& l : lines) fits = fits && f.Measure(l, size) <= room;
      if (fits || size <= 10) break;
    }
  }
  // Cut what does not fit, whole characters at a time, and show the cut with an ellipsis at
  // the end of the last line shown. A line that does not fit (one long word) is the last.
  const std::string ellipsis = "\xE2\x80\xA6";
  bool cut = lines.size() > 2;
  if (cut) lines.resize(2);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (f.Measure(lines[i], size) > room) {
      lines.resize(i + 1);
      cut = true;
    }
  if (cut) {
    std::string& last = lines.back();
    while (CharacterCount(last) > 1 && f.Measure(last + ellipsis, size) > room)
      DropLastCharacter(last);
    while (last.size() > 1 && last.back() == ' ') last.pop_back();
    last += ellipsis;
  }
  return {size, lines};
}

Canvas PaintCaption(const std::string& title, const Fonts& fonts) {
  const int w = kCaptionW, h = kCaptionH;
  Canvas c(w, h, Pack(pal::kPanelFill));
  const Font& f = fonts.bold;
  const CaptionLines set = SetCaption(f, title);
  const std::vector<std::string>& lines = set.lines;
  const int size = set.size;
  double y = lines.size() == 1 ? 24 : size + 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DrawText(c, lines[i], w / 2.0, y, GoldTitle(f, size), Align::Center);
    if (i + 1 < lines.size()) y += size + 2;
  }
  DrawRule(c, 14, w - 14, y + 8, pal::kGold, 0.7);
  DrawText(c, "108 pieces", w / 2.0, y + 25, CreamText(fonts.regular, 12), Align::Center);
  return c;
}

}  // namespace tamsor::puzzle_making
