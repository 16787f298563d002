// toolbar.cpp: the six toolbar buttons: highlight, caption, markers and switching.
//
// A button fires while the mouse button is held on it, at most once every six frames: a click
// sets framesSinceClick to 0, the frame routine counts it up after this routine, and a button
// fires only once it exceeds clickDelay (5).
#include "shell/form.h"

namespace tamsor {

namespace {

struct ToolbarButton {
  int left;        // strict x range
  int right;
  int highlightX;  // where the highlight is drawn
};

constexpr ToolbarButton kToolbar[6] = {
    {42, 70, 47},    // 1 back to the menu
    {69, 98, 74},    // 2 the placing aid
    {97, 126, 102},  // 3 the hint picture
    {125, 155, 131}, // 4 the music
    {154, 186, 162}, // 5 the sparks
    {185, 217, 194}, // 6 the rocking
};

}  // namespace

void TForm1::Buttons() {
  GameState& s = state_;
  media::Surface& back = Back();
  s.hoverButtonX = 0;
  s.clickedButton = 0;
  if (5 < s.mouseY && s.mouseY < 31) {
    int hovered = 0;
    for (int b = 0; b < 6; ++b) {
      if (!(kToolbar[b].left < s.mouseX && s.mouseX < kToolbar[b].right)) continue;
      if (s.mouseDown) {
        if (s.framesSinceClick > s.clickDelay) s.clickedButton = b + 1;
      } else {
        s.hoverButtonX = kToolbar[b].highlightX;
        hovered = b + 1;
      }
    }
    if (hovered > 0) Layout(27).DrawImage(back, 248, 15, hovered - 1);
    if (s.clickedButton > 0) {
      s.framesSinceClick = 0;
      DXWaveList1.PlaySound(media::kKliknuti);
    }
  }
  switch (s.clickedButton) {
    case 1: s.menuRequested = !s.menuRequested; break;
    case 2: s.autoPlace = !s.autoPlace; break;
    case 3: s.showHint = !s.showHint; break;
    case 4:
      if (s.musicOn) {
        s.musicOn = false;
        DXWaveList1.StopSound(media::kSmycka);
      } else {
        s.musicOn = true;
        DXWaveList1.PlaySound(media::kSmycka);
      }
      break;
    case 5: s.particlesOn = !s.particlesOn; break;
    case 6: s.wobbleOn = !s.wobbleOn; break;
    default: break;
  }
  if (s.hoverButtonX > 0) Layout(11).DrawImage(back, s.hoverButtonX, 10, 0);
  // The markers come after the switching, so they show a click in its own frame.
  if (s.autoPlace) Layout(12).DrawImage(back, 84, 20, 0);
  if (!s.showHint) Layout(13).DrawImage(back, 113, 20, 0);
  if (!s.musicOn) Layout(13).DrawImage(back, 142, 20, 0);
  if (!s.particlesOn) Layout(13).DrawImage(back, 173, 20, 0);
  if (!s.wobbleOn) Layout(13).DrawImage(back, 205, 20, 0);
}

}  // namespace tamsor
