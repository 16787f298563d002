// toolbar.cpp: the six toolbar buttons: highlight, caption, markers and switching.
//
// A button fires while the mouse button is held on it, at most once every six frames: a click
// sets framesSinceClick to 0, the frame routine counts it up after this routine, and a button
// fires only once it exceeds clickDelay (5).
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor {

void TForm1::Buttons() {
  GameState& s = state_;
  media::Surface& back = Back();
  s.hoverButtonX = 0;
  s.clickedButton = 0;
  if (place::kToolbarTop < s.mouseY && s.mouseY < place::kToolbarBottom) {
    int hovered = 0;
    for (int b = 0; b < place::kToolButtonCount; ++b) {
      const place::ToolButton& button = place::kToolbar[b];
      if (!(button.left < s.mouseX && s.mouseX < button.right)) continue;
      if (s.mouseDown) {
        if (s.framesSinceClick > s.clickDelay) s.clickedButton = b + 1;
      } else {
        s.hoverButtonX = button.highlightX;
        hovered = b + 1;
      }
    }
    if (hovered > 0) DrawAt(Layout(item::kToolCaptions), back, place::kToolCaption, hovered - 1);
    if (s.clickedButton > 0) {
      s.framesSinceClick = 0;
      DXWaveList1.PlaySound(media::kSoundClick);
    }
  }
  switch (s.clickedButton) {
    case place::kMenuButton: s.menuRequested = !s.menuRequested; break;
    case place::kAidButton: s.autoPlace = !s.autoPlace; break;
    case place::kHintButton: s.showHint = !s.showHint; break;
    case place::kMusicButton:
      if (s.musicOn) {
        s.musicOn = false;
        DXWaveList1.StopSound(media::kSoundMusic);
      } else {
        s.musicOn = true;
        DXWaveList1.PlaySound(media::kSoundMusic);
      }
      break;
    case place::kSparksButton: s.particlesOn = !s.particlesOn; break;
    case place::kRockingButton: s.wobbleOn = !s.wobbleOn; break;
    default: break;
  }
  if (s.hoverButtonX > 0)
    Layout(item::kToolHighlight).DrawImage(back, s.hoverButtonX, place::kToolHighlightY, 0);
  // The markers come after the switching, so they show a click in its own frame.
  const auto marker = [&](item::Layout which, place::ToolbarButton button) {
    Layout(which).DrawImage(back, place::ToolAt(button).markerX, place::kMarkerY, 0);
  };
  if (s.autoPlace) marker(item::kAidMarker, place::kAidButton);
  if (!s.showHint) marker(item::kOffMarker, place::kHintButton);
  if (!s.musicOn) marker(item::kOffMarker, place::kMusicButton);
  if (!s.particlesOn) marker(item::kOffMarker, place::kSparksButton);
  if (!s.wobbleOn) marker(item::kOffMarker, place::kRockingButton);
}

}  // namespace tamsor
