// game_screen.cpp: one frame of a game, composed in a fixed order from the bottom up.
#include "shell/form.h"

namespace tamsor {

void TForm1::GameScreen() {
  GameState& s = state_;
  media::Surface& back = Back();
  Keyboard();
  Layout(0).DrawImage(back, 0, 0, 0);
  Layout(10).DrawImage(back, 0, 0, 0);
  // Tested before the pieces are drawn, so the caption shows from the frame after the last
  // piece was placed.
  if (s.piecesLeft == 0) {
    Layout(28).DrawImage(back, 74, 511, 0);
  } else {
    Layout(14).DrawImage(back, 0, 520, 0);
  }
  Buttons();
  if (s.showHint) Puzzle().Item(1).DrawImage(back, 31, 47, 0);
  Scroller();
  DrawPuzzle();
  // One spark a frame rises from the band under the board.
  if (s.particlesOn) EmitParticles(s.particles, s.random, 70, 535, 470, 560, 1, 2, 1, 20);
  // Back to the menu directly, without the shutter.
  if (s.menuRequested) {
    s.screen = kScreenMenu;
    s.musicOn = false;
    DXWaveList1.StopSound(media::kSmycka);
  }
}

}  // namespace tamsor
