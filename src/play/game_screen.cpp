// game_screen.cpp: one frame of a game, composed in a fixed order from the bottom up.
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor {

void TForm1::GameScreen() {
  GameState& s = state_;
  media::Surface& back = Back();
  Keyboard();
  DrawAt(Layout(item::kBackground), back, place::kScreenCorner);
  DrawAt(Layout(item::kGameFrame), back, place::kScreenCorner);
  // Tested before the pieces are drawn, so the caption shows from the frame after the last
  // piece was placed.
  if (s.piecesLeft == 0) {
    DrawAt(Layout(item::kCompletionCaption), back, place::kCompletionCaption);
  } else {
    DrawAt(Layout(item::kLowerStrip), back, place::kLowerStrip);
  }
  Buttons();
  if (s.showHint) DrawAt(Puzzle().Item(item::kHint), back, place::kHint);
  Scroller();
  DrawPuzzle();
  // One spark a frame rises from the band under the board.
  if (s.particlesOn) {
    const HitArea& band = place::kSparkBand;
    const place::SparkSource& from = place::kBandSparks;
    EmitParticles(s.particles, s.random, band.left, band.top, band.right, band.bottom, from.spread,
                  from.image, from.count, from.fade);
  }
  // Back to the menu directly, without the shutter.
  if (s.menuRequested) {
    s.screen = kScreenMenu;
    s.musicOn = false;
    DXWaveList1.StopSound(media::kSoundMusic);
  }
}

}  // namespace tamsor
