// tray.cpp: the tray of waiting pieces, its arrows, the scroller thumb and the scroll keys.
#include <cmath>

#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor {

namespace {

using place::kThumbBottom;
using place::kThumbTop;

// A tray piece is shown while its centre lies strictly between screen y 20 and 520.
bool InTrayWindow(const TPiece& p, int trayOffset) {
  const int screenY = p.y - trayOffset;
  return place::kTrayWindowTop < screenY && screenY < place::kTrayWindowBottom;
}

}  // namespace

void TForm1::Keyboard() {
  GameState& s = state_;
  // An arrow counts as pressed whenever the button is down over it, wherever the press began;
  // a held scroll key shows its arrow pressed wherever the cursor is.
  if (place::kUpArrowArea.Contains(s.mouseX, s.mouseY)) {
    s.upArrowState = s.mouseDown ? 2 : 1;
  } else {
    s.upArrowState = 0;
  }
  if (ScrollUpHeld() || s.upArrowState == 2) {
    s.thumbPosF = s.thumbPosF - 1.0;
    s.upArrowState = 2;
  }
  if (place::kDownArrowArea.Contains(s.mouseX, s.mouseY)) {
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
  const bool overThumb = !s.holding && place::kThumbAreaLeft < s.mouseX &&
                         s.mouseX < place::kThumbAreaRight && s.thumbPos < s.mouseY &&
                         s.mouseY < s.thumbPos + place::kThumbHeight;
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
  s.trayOffset = static_cast<std::int32_t>(std::nearbyint(
      static_cast<double>((s.thumbPos - kThumbTop) * (s.pieceCount * place::kSlotPitch)) /
      static_cast<double>(place::kTrayScrollDivisor)));
  Layout(item::kThumb + s.thumbState).DrawImage(Back(), place::kThumbX, s.thumbPos, 0);
}

void TForm1::DrawPuzzle() {
  GameState& s = state_;
  const media::ImageItem& sheet = Puzzle().Item(item::kPieces);
  media::Surface& back = Back();

  // Tray pass: draw, rock, and offer each visible piece to the pick-up test; then glide.
  for (int i = 0; i < kPieceTableSize; ++i) {
    TPiece& p = s.pieces[i];
    if (p.state == kInTray && InTrayWindow(p, s.trayOffset)) {
      sheet.DrawImageRotated(back, p.x, p.y - s.trayOffset, place::kPieceSize, place::kPieceSize, i,
                             0.5, 0.5, s.wobbleOn ? p.angle : 0);
      // Rocking advances for visible pieces whether or not it is shown.
      p.angle = p.angle + p.spin;
      if (p.angle == -5 || p.angle == 5) p.spin = -p.spin;
      PickUpTest(i);
    }
    // Gliding: y climbs 5 a frame and lands exactly after 15 frames. x steps by 3, which does
    // not divide the 40 between the columns, so a piece moving right settles by bouncing
    // between 739 and 742 and rests at 742; one moving left rests at 701.
    if (p.targetY < p.y) p.y = p.y - place::kGlideUp;
    if (p.targetX < p.x) p.x = p.x - place::kGlideAcross;
    if (p.targetX > p.x) p.x = p.x + place::kGlideAcross;
  }
  DrawAt(Layout(item::kUpArrow + s.upArrowState), back, place::kUpArrow);
  DrawAt(Layout(item::kDownArrow + s.downArrowState), back, place::kDownArrow);

  // Placed pass.
  for (int i = 0; i < kPieceTableSize; ++i) {
    const TPiece& p = s.pieces[i];
    if (p.state == kPlaced) sheet.DrawImage(back, p.boardX, p.boardY, i);
  }

  HeldPass();
}

}  // namespace tamsor
