// menu.cpp: the menu: two pictures to choose from and the exit, about and play buttons.
//
// Buttons react to the mouse button being held over them, not to a click: a press still held
// when the shutter opens over the menu acts at once.
#include "shell/form.h"
#include "shell/hit_area.h"

namespace tamsor {

namespace {
constexpr HitArea kPicture0{55, 72, 306, 262};
constexpr HitArea kPicture1{349, 286, 600, 474};
constexpr HitArea kExitButton{89, 536, 246, 581};
constexpr HitArea kAboutButton{256, 536, 412, 581};
constexpr HitArea kPlayButton{420, 536, 577, 581};
}  // namespace

void TForm1::MenuScreen() {
  GameState& s = state_;
  media::Surface& back = Back();
  Layout(0).DrawImage(back, 0, 0, 0);
  Layout(16).DrawImage(back, 40, 60, 0);
  Layout(15).DrawImage(back, 604, 0, 0);
  DXPuzzle0.Item(3).DrawImage(back, 58, 76, 0);
  DXPuzzle1.Item(3).DrawImage(back, 352, 289, 0);

  // The choice works under a running transition too: a switch before the midpoint of a play
  // transition decides the new game's picture. It clicks only when the choice changes.
  if (s.mouseDown) {
    if (kPicture0.Contains(s.mouseX, s.mouseY)) {
      if (s.puzzleChoice == 1) DXWaveList1.PlaySound(media::kKliknuti);
      s.puzzleChoice = 0;
    }
    if (kPicture1.Contains(s.mouseX, s.mouseY)) {
      if (s.puzzleChoice == 0) DXWaveList1.PlaySound(media::kKliknuti);
      s.puzzleChoice = 1;
    }
  }

  Layout(17).DrawImage(back, 70, 521, 0);
  struct MenuButton {
    HitArea area;
    int highlight;
    int highlightX;
    TransitionAction action;
  };
  static constexpr MenuButton kButtons[] = {
      {kExitButton, 20, 89, kActionClose},
      {kAboutButton, 21, 255, kActionAbout},
      {kPlayButton, 22, 419, kActionNewGame},
  };
  for (const MenuButton& button : kButtons) {
    if (s.transitionFrame < 0 && button.area.Contains(s.mouseX, s.mouseY)) {
      if (!s.mouseDown) {
        Layout(button.highlight).DrawImage(back, button.highlightX, 536, 0);
      } else {
        s.transitionFrame = 0;
        s.transitionAction = button.action;
      }
    }
  }

  if (s.puzzleChoice == 0) Layout(18).DrawImage(back, 33, 50, 0);
  if (s.puzzleChoice == 1) Layout(19).DrawImage(back, 326, 266, 0);
  DXPuzzle0.Item(4).DrawImage(back, 360, 86, 0);
  DXPuzzle1.Item(4).DrawImage(back, 200, 395, 0);
}

}  // namespace tamsor
