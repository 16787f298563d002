// tray.cpp: the tray of waiting pieces, its arrows, the scroller thumb and the scroll keys.
#include <cmath>

#include "shell/form.h"
#include "shell/hit_area.h"

namespace tamsor {

namespace {

constexpr HitArea kUpArrow{656, 0, 801, 38};
constexpr HitArea kDownArrow{656, 504, 801, 542};
constexpr int kThumbTop = 35;
constexpr int kThumbBottom = 465;

// A tray piece is shown while its centre lies strictly between screen y 20 and 520.
bool InTrayWindow(const TPiece& p, int trayOffset) {
  const int screenY = p.y - trayOffset;
  return 20 < screenY && screenY < 520;
}

}  // namespace

void TForm1::Keyboard() {
  GameState& s = state_;
  // An arrow counts as pressed whenever the button is down over it, wherever the press began;
  // a held scroll key shows its arrow pressed wherever the cursor is.
  if (kUpArrow.Contains(s.mouseX, s.mouseY)) {
    s.upArrowState = s.mouseDown ? 2 : 1;
  } else {
    s.upArrowState = 0;
  }
  if (ScrollUpHeld() || s.upArrowState == 2) {
    s.thumbPosF = s.thumbPosF - 1.0;
    s.upArrowState = 2;
  }
  if (kDownArrow.Contains(s.mouseX, s.mouseY)) {
    s.downArrowState = s.mouseDown ? 2 : 1;
  } else {
    s.downArrowState = 0;
  }
  if (ScrollDownHeld() || s.downArrowState == 2) {
    s.thumbPosF = s.thumbPosF + 1.0;
    s.downArrowState = 2;
  }
  s.thumbPos = static_cast<std::int32_t>(std::floor(s.thumbPosF));
}

void TForm1::Scroller() {
  GameState& s = state_;
  const bool overThumb = !s.holding && 642 < s.mouseX && s.mouseX < 657 && s.thumbPos < s.mouseY &&
                         s.mouseY < s.thumbPos + 45;
  if (overThumb && s.mouseDown) {
    // Every drag takes a fresh grab offset, also one that begins without a hover frame (the
    // button already down as the cursor arrives), so the thumb never jumps to meet an old one.
    if (s.thumbState != 2) s.thumbGrab = s.mouseY - s.thumbPos;
    s.thumbState = 2;
  } else if (overThumb) {
    s.thumbState = 1;
  } else {
    // A drag goes on when the cursor leaves the thumb, until the button is released.
    s.thumbState = (s.mouseDown && s.thumbState == 2) ? 2 : 0;
  }
  if (s.thumbState == 2) {
    // A drag overrides the arrows and keys of the same frame.
    s.thumbPos = s.mouseY - s.thumbGrab;
    s.thumbPosF = s.thumbPos;
  }
  if (s.thumbPos < kThumbTop) s.thumbPos = kThumbTop;
  if (s.thumbPos > kThumbBottom) s.thumbPos = kThumbBottom;
  if (!(s.thumbPosF >= kThumbTop)) s.thumbPosF = kThumbTop;
  if (s.thumbPosF > kThumbBottom) s.thumbPosF = kThumbBottom;
  // The offset comes from the thumb alone. The divisor is 455, not the thumb's travel of
  // 430: at the bottom the tray has scrolled 430/455 of its length, which brings the last
  // slot's centre to screen y 450. Halves round to even (none occur with 108 pieces).
  s.trayOffset = static_cast<std::int32_t>(
      std::nearbyint(static_cast<double>((s.thumbPos - kThumbTop) * (s.pieceCount * 75)) / 455.0));
  Layout(7 + s.thumbState).DrawImage(Back(), 641, s.thumbPos, 0);
}

void TForm1::DrawPuzzle() {
  GameState& s = state_;
  const media::ImageItem& sheet = Puzzle().Item(0);
  media::Surface& back = Back();

  // Tray pass: draw, rock, and offer each visible piece to the pick-up test; then glide.
  for (int i = 0; i < kPieceTableSize; ++i) {
    TPiece& p = s.pieces[i];
    if (p.state == 1 && InTrayWindow(p, s.trayOffset)) {
      sheet.DrawImageRotated(back, p.x, p.y - s.trayOffset, 90, 90, i, 0.5, 0.5,
                             s.wobbleOn ? p.angle : 0);
      // Rocking advances for visible pieces whether or not it is shown.
      p.angle = p.angle + p.spin;
      if (p.angle == -5 || p.angle == 5) p.spin = -p.spin;
      PickUpTest(i);
    }
    // Gliding: y climbs 5 a frame and lands exactly after 15 frames. x steps by 3, which does
    // not divide the 40 between the columns, so a piece moving right settles by bouncing
    // between 739 and 742 and rests at 742; one moving left rests at 701.
    if (p.targetY < p.y) p.y = p.y - 5;
    if (p.targetX < p.x) p.x = p.x - 3;
    if (p.targetX > p.x) p.x = p.x + 3;
  }
  Layout(1 + s.upArrowState).DrawImage(back, 656, 0, 0);
  Layout(4 + s.downArrowState).DrawImage(back, 656, 504, 0);

  // Placed pass.
  for (int i = 0; i < kPieceTableSize; ++i) {
    const TPiece& p = s.pieces[i];
    if (p.state == 3) sheet.DrawImage(back, p.boardX, p.boardY, i);
  }

  HeldPass();
}

}  // namespace tamsor
