// dragging.cpp: picking a piece from the tray, dragging it with a trail of sparks, and
// dropping it: snapped onto its place, or back into its tray slot.
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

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
  const int r = place::kPickTolerance;
  if (!(p.x - r < s.mouseX && s.mouseX < p.x + r && cy - r < s.mouseY && s.mouseY < cy + r)) {
    return;
  }
  p.state = kHeld;
  s.heldSlotY = p.targetY;
  s.holding = true;
  // With the placing aid armed the pick-up is silent.
  if (!s.autoPlace) DXWaveList1.PlaySound(media::kSoundPickUp);
}

namespace {
// A held piece hangs with its image centred on the cursor.
constexpr int kHalf = place::kPieceSize / 2;
}  // namespace

void TForm1::HeldPass() {
  GameState& s = state_;
  const media::ImageList& puzzle = Puzzle();
  for (int i = 0; i < kPieceTableSize; ++i) {
    TPiece& p = s.pieces[i];
    if (p.state != kHeld) continue;
    if (s.mouseDown && !s.dropPending) {
      // Dragging: upright, centred on the cursor, trailing sparks.
      puzzle.Item(item::kPieces).DrawImage(Back(), s.mouseX - kHalf, s.mouseY - kHalf, i);
      if (s.particlesOn) {
        const place::SparkSource& trail = place::kTrailSparks;
        EmitParticles(s.particles, s.random, s.mouseX - place::kTrailBox,
                      s.mouseY - place::kTrailBox, s.mouseX, s.mouseY, trail.spread, trail.image,
                      trail.count, trail.fade);
      }
      continue;
    }
    // Dropped. It snaps in when its image lies strictly within 20 pixels of its place in
    // both directions (the cursor within 20 of the place's centre), or when the aid is armed.
    const int left = s.mouseX - kHalf;
    const int top = s.mouseY - kHalf;
    const int r = place::kSnapTolerance;
    const bool onPlace =
        p.boardX - r < left && left < p.boardX + r && p.boardY - r < top && top < p.boardY + r;
    if (!(s.autoPlace || onPlace)) {
      // Nothing moved its tray position while it was held, so it is back in its slot at once.
      p.state = kInTray;
      DXWaveList1.PlaySound(media::kSoundReturn);
      continue;
    }
    p.state = kPlaced;
    s.piecesLeft = s.piecesLeft - 1;
    if (s.piecesLeft == 0) {
      DXWaveList1.PlaySound(media::kSoundApplause);
    } else if (s.autoPlace) {
      DXWaveList1.PlaySound(media::kSoundHarp);
    } else {
      DXWaveList1.PlaySound(media::kSoundSnap);
    }
    // The aid is used up by any placement, needed or not.
    s.autoPlace = false;
    if (s.particlesOn) {
      const place::SparkSource& burst = place::kBurstSparks;
      EmitParticles(s.particles, s.random, p.boardX + place::kBurstFrom,
                    p.boardY + place::kBurstFrom, p.boardX + place::kBurstTo,
                    p.boardY + place::kBurstTo, burst.spread, burst.image, burst.count, burst.fade);
    }
    // Close the gap: every slot behind the vacated one moves up one slot and changes column.
    // Placed pieces further down are shifted too, which shows nowhere.
    for (TPiece& other : s.pieces) {
      if (other.targetY > s.heldSlotY) {
        other.targetY = other.targetY - place::kSlotPitch;
        other.targetX =
            other.targetX == place::kLeftColumnX ? place::kRightColumnX : place::kLeftColumnX;
      }
    }
  }
  s.dropPending = false;
}

}  // namespace tamsor
