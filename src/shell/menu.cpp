// menu.cpp: the menu: two pictures to choose from and the exit, about and play buttons.
//
// Buttons react to the mouse button being held over them, not to a click: a press still held
// when the shutter opens over the menu acts at once.
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor {

void TForm1::MenuScreen() {
  GameState& s = state_;
  media::Surface& back = Back();
  DrawAt(Layout(item::kBackground), back, place::kScreenCorner);
  DrawAt(Layout(item::kMenuPanel), back, place::kMenuPanel);
  DrawAt(Layout(item::kSidePanel), back, place::kSidePanel);
  DrawAt(DXPuzzle0.Item(item::kThumbnail), back, place::kThumbnail0);
  DrawAt(DXPuzzle1.Item(item::kThumbnail), back, place::kThumbnail1);

  // The choice works under a running transition too: a switch before the midpoint of a play
  // transition decides the new game's picture. It clicks only when the choice changes.
  if (s.mouseDown) {
    if (place::kPicture0Area.Contains(s.mouseX, s.mouseY)) {
      if (s.puzzleChoice == 1) DXWaveList1.PlaySound(media::kSoundClick);
      s.puzzleChoice = 0;
    }
    if (place::kPicture1Area.Contains(s.mouseX, s.mouseY)) {
      if (s.puzzleChoice == 0) DXWaveList1.PlaySound(media::kSoundClick);
      s.puzzleChoice = 1;
    }
  }

  DrawAt(Layout(item::kMenuBar), back, place::kMenuBar);
  struct MenuButton {
    const place::MenuButton& where;
    item::Layout lit;
    TransitionAction action;
  };
  static constexpr MenuButton kButtons[] = {
      {place::kExitButton, item::kExitButtonLit, kActionClose},
      {place::kAboutButton, item::kAboutButtonLit, kActionAbout},
      {place::kPlayButton, item::kPlayButtonLit, kActionNewGame},
  };
  for (const MenuButton& button : kButtons) {
    if (s.transitionFrame < 0 && button.where.area.Contains(s.mouseX, s.mouseY)) {
      if (!s.mouseDown) {
        DrawAt(Layout(button.lit), back, button.where.lit);
      } else {
        s.transitionFrame = 0;
        s.transitionAction = button.action;
      }
    }
  }

  if (s.puzzleChoice == 0) DrawAt(Layout(item::kSelectionFrame0), back, place::kSelectionFrame0);
  if (s.puzzleChoice == 1) DrawAt(Layout(item::kSelectionFrame1), back, place::kSelectionFrame1);
  DrawAt(DXPuzzle0.Item(item::kCaption), back, place::kCaption0);
  DrawAt(DXPuzzle1.Item(item::kCaption), back, place::kCaption1);
}

}  // namespace tamsor
