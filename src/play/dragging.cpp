// dragging.cpp: picking a piece from the tray, dragging it with a trail of sparks, and
// dropping it: snapped onto its place, or back into its tray slot.
#include "shell/form.h"

namespace tamsor {

void TForm1::PickUpTest(int index) {
  GameState& s = state_;
  TPiece& p = s.pieces[index];
  // The test asks only that the button be down, not that it just went down: a press that
  // began elsewhere and slides onto a piece picks it up. A hovered or pressed arrow, a held
  // scroll key or a dragged thumb keeps the tray's pieces where they are.
  if (s.upArrowState != 0 || s.downArrowState != 0 || s.thumbState == 2 || !s.mouseDown ||
      s.holding || s.dropPending) {
    return;
  }
  const int cy = p.y - s.trayOffset;
  if (!(p.x - 20 < s.mouseX && s.mouseX < p.x + 20 && cy - 20 < s.mouseY && s.mouseY < cy + 20)) {
    return;
  }
  p.state = 2;
  s.heldSlotY = p.targetY;
  s.holding = true;
  // With the placing aid armed the pick-up is silent.
  if (!s.autoPlace) DXWaveList1.PlaySound(media::kTahnutiStart);
}

void TForm1::HeldPass() {
  GameState& s = state_;
  const media::ImageList& puzzle = Puzzle();
  for (int i = 0; i < kPieceTableSize; ++i) {
    TPiece& p = s.pieces[i];
    if (p.state != 2) continue;
    if (s.mouseDown && !s.dropPending) {
      // Dragging: upright, centred on the cursor, trailing sparks.
      puzzle.Item(0).DrawImage(Back(), s.mouseX - 45, s.mouseY - 45, i);
      if (s.particlesOn) {
        EmitParticles(s.particles, s.random, s.mouseX - 20, s.mouseY - 20, s.mouseX, s.mouseY, 1, 0,
                      1, 20);
      }
      continue;
    }
    // Dropped. It snaps in when its image lies strictly within 20 pixels of its place in
    // both directions (the cursor within 20 of the place's centre), or when the aid is armed.
    const int left = s.mouseX - 45;
    const int top = s.mouseY - 45;
    const bool onPlace = p.boardX - 20 < left && left < p.boardX + 20 && p.boardY - 20 < top &&
                         top < p.boardY + 20;
    if (!(s.autoPlace || onPlace)) {
      // Nothing moved its tray position while it was held, so it is back in its slot at once.
      p.state = 1;
      DXWaveList1.PlaySound(media::kReturnToTray);
      continue;
    }
    p.state = 3;
    s.piecesLeft = s.piecesLeft - 1;
    if (s.piecesLeft == 0) {
      DXWaveList1.PlaySound(media::kPotleskVelky);
    } else if (s.autoPlace) {
      DXWaveList1.PlaySound(media::kHarfa);
    } else {
      DXWaveList1.PlaySound(media::kTahnutiKonec);
    }
    // The aid is used up by any placement, needed or not.
    s.autoPlace = false;
    if (s.particlesOn) {
      EmitParticles(s.particles, s.random, p.boardX + 20, p.boardY + 20, p.boardX + 40,
                    p.boardY + 40, 3, 0, 8, 10);
    }
    // Close the gap: every slot behind the vacated one moves up one slot and changes column.
    // Placed pieces further down are shifted too, which shows nowhere.
    for (TPiece& other : s.pieces) {
      if (other.targetY > s.heldSlotY) {
        other.targetY = other.targetY - 75;
        other.targetX = other.targetX == 700 ? 740 : 700;
      }
    }
  }
  s.dropPending = false;
}

}  // namespace tamsor
