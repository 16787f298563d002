// about.cpp: the about panel and its back button.
#include "shell/form.h"
#include "shell/hit_area.h"

namespace tamsor {

namespace {
// It overlaps the menu's exit button: a press here still held when the menu opens leaves.
constexpr HitArea kBackButton{25, 535, 120, 570};
}

void TForm1::AboutScreen() {
  GameState& s = state_;
  media::Surface& back = Back();
  Layout(0).DrawImage(back, 0, 0, 0);
  Layout(15).DrawImage(back, 604, 0, 0);
  Layout(24).DrawImage(back, 45, 48, 0);
  Layout(25).DrawImage(back, 24, 520, 0);
  if (s.transitionFrame < 0 && kBackButton.Contains(s.mouseX, s.mouseY)) {
    if (!s.mouseDown) {
      Layout(26).DrawImage(back, 24, 520, 0);
    } else {
      s.transitionFrame = 0;
      s.transitionAction = kActionMenu;
    }
  }
}

}  // namespace tamsor
