// new_game.cpp: a new game: the switches reset, the 108 pieces built and dealt into the tray.
#include "shell/form.h"
#include "shell/screen_places.h"

namespace tamsor {

void TForm1::BuildPuzzle(int cols, int rows, int left, int top) {
  GameState& s = state_;
  s.pieceCount = 0;
  s.piecesLeft = 0;
  s.trayOffset = 0;
  int i = 0;
  bool leftColumn = true;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      TPiece& p = s.pieces[i];
      p.state = kInTray;
      // The column switch flips after every piece, so the slot column follows the index's
      // parity: even slots stand at x 700, odd ones at 740, zig-zagging down the tray.
      p.targetX = leftColumn ? place::kLeftColumnX : place::kRightColumnX;
      p.targetY = place::kSlotPitch * i + place::kFirstSlotY;
      p.x = p.targetX;
      p.y = p.targetY;
      p.boardX = place::kCellSize * col + left;
      p.boardY = place::kCellSize * row + top;
      // These draws continue the generator from before the game: the shuffle seeds it later.
      p.angle = s.random.Random(8) - 4;
      p.spin = s.random.Random(2) == 0 ? -1 : 1;
      s.pieceCount = s.pieceCount + 1;
      s.piecesLeft = s.pieceCount;
      ++i;
      leftColumn = !leftColumn;
    }
  }
  ShufflePieces();
}

void TForm1::ShufflePieces() {
  GameState& s = state_;
  s.random.Seed(clock_.Now());
  const int n = s.piecesLeft;
  // Each step draws from the whole range. Only the slot and the position travel: a piece keeps
  // its board place and its rocking, and still sits exactly on its (new) slot.
  for (int i = 0; i < n; ++i) {
    const int r = s.random.Random(n);
    TPiece& a = s.pieces[i];
    TPiece& b = s.pieces[r];
    std::swap(a.x, b.x);
    std::swap(a.y, b.y);
    std::swap(a.targetX, b.targetX);
    std::swap(a.targetY, b.targetY);
  }
}

void TForm1::initGame() {
  GameState& s = state_;
  DXImagePuzzle = s.puzzleChoice == 0 ? &DXPuzzle0 : &DXPuzzle1;
  s.menuRequested = false;
  s.autoPlace = false;
  s.showHint = true;
  s.musicOn = true;
  s.particlesOn = !MotionReduced();
  s.wobbleOn = !MotionReduced();
  s.framesSinceClick = 0;
  s.clickDelay = 5;
  // The press on the play button no longer counts: the game waits for a new press.
  s.mouseDown = false;
  // A drop left pending in an abandoned game belongs to that game.
  s.dropPending = false;
  s.thumbPos = place::kThumbTop;
  s.thumbPosF = place::kThumbTop;
  BuildPuzzle(place::kBoardColumns, place::kBoardRows, place::kBoardLeft, place::kBoardTop);
  s.screen = kScreenGame;
  DXWaveList1.PlaySound(media::kSoundMusic);
}

}  // namespace tamsor
