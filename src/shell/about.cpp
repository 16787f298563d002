// about.cpp: the about panel and its back button.
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor {

// Paints the about screen from the background up, the lit button over the plain one, and starts
// the way back to the menu when the button is down there.
void TForm1::AboutScreen() {
  GameState& s = state_;
  media::Surface& back = Back();
  DrawAt(Layout(item::kBackground), back, place::kScreenCorner);
  DrawAt(Layout(item::kSidePanel), back, place::kSidePanel);
  DrawAt(Layout(item::kAboutPanel), back, place::kAboutPanel);
  DrawAt(Layout(item::kBackButton), back, place::kBackButton);
  if (s.transitionFrame < 0 && place::kBackButtonArea.Contains(s.mouseX, s.mouseY)) {
    if (!s.mouseDown) {
      DrawAt(Layout(item::kBackButtonLit), back, place::kBackButton);
    } else {
      // From 0 on, Timer1Timer runs the shutter, and the test above ignores the button.
      s.transitionFrame = 0;
      s.transitionAction = kActionMenu;
    }
  }
}

}  // namespace tamsor
