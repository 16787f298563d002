// transition.cpp: the shutter that closes over the screen, acts, and opens again.
//
// Rows of 50 x 50 tiles close from the top and the bottom edge at once over `count` frames;
// in the middle frame the action runs under a fully closed shutter, then the rows open from
// the middle outwards. A transition of length n takes 2n + 1 frames.
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor {

namespace {

// Row i: a top strip at y = 50 i and its mirror at y = 550 - 50 i, tile by tile from x 0 to
// 800 (the last column lies beyond the surface and is clipped away).
void DrawShutterRow(const media::ImageItem& tile, media::Surface& back, int i) {
  using place::kShutterTile;
  for (int x = 0; x <= kScreenWidth; x += kShutterTile) {
    tile.DrawImage(back, x, kShutterTile * i, 0);
    tile.DrawImage(back, x, place::kShutterMirrorY - kShutterTile * i, 0);
  }
}

}  // namespace

void TForm1::Off(int count) {
  GameState& s = state_;
  if (s.transitionFrame == 1) DXWaveList1.PlaySound(media::kSoundShutterClose);
  if (s.transitionRows == count - 1) DXWaveList1.PlaySound(media::kSoundShutterOpen);
  if (s.transitionFrame > -1 && s.transitionFrame < count) {
    for (int i = 0; i <= s.transitionFrame; ++i)
      DrawShutterRow(Layout(item::kShutterTile), Back(), i);
    s.transitionRows = count;
  }
  if (s.transitionFrame == count) {
    switch (s.transitionAction) {
      case kActionClose: Close(); break;
      case kActionMenu: s.screen = kScreenMenu; break;
      case kActionNewGame: initGame(); break;
      case kActionAbout: s.screen = kScreenAbout; break;
      default: break;
    }
    // Six rows cover the whole 600-pixel surface, whatever the closing length.
    for (int i = 0; i < place::kShutterRowsToCover; ++i)
      DrawShutterRow(Layout(item::kShutterTile), Back(), i);
  }
  if (s.transitionFrame > -1 && s.transitionFrame > count && s.transitionRows > 0) {
    for (int i = s.transitionRows; i >= 0; --i)
      DrawShutterRow(Layout(item::kShutterTile), Back(), i);
    s.transitionRows = s.transitionRows - 1;
  }
  s.transitionFrame = s.transitionFrame + 1;
  if (s.transitionRows == 0) s.transitionFrame = -1;
}

}  // namespace tamsor
