// bench_world.cpp: the game set up for the frame benchmarks, and its heaviest frame as a list
// of draws.
#include "bench_world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tamsor::bench {

namespace {

constexpr int kHeldX = 330;  // the held piece hangs over the middle of the board
constexpr int kHeldY = 260;
// Thumb 3 pixels down: the tray offset becomes 53 and slots 0 to 6 stand at screen y 27 to
// 477, all seven inside the visible window (20, 520).
constexpr int kThumbForSevenPieces = 38;

}  // namespace

void EnterBuildFolder() {
  std::error_code ec;
  std::filesystem::current_path(TAMSOR_BUILD_DIR, ec);
  if (ec || !std::filesystem::exists("data/layout.dxg")) {
    std::fprintf(stderr, "bench: no data/layout.dxg in %s; build the tamsor_data target first\n",
                 TAMSOR_BUILD_DIR);
    std::exit(2);
  }
}

World::World() : form(Platform{display, sound, input, clock}) {
  form.FormCreate();
  display.Start();
}

void World::Snapshot() {
  saved_ = form.State();
  savedMouseX_ = form.State().mouseX;
  savedMouseY_ = form.State().mouseY;
}

void World::Frame() {
  form.State() = saved_;
  input.MoveTo(savedMouseX_, savedMouseY_);
  sound.Clear();
  form.Timer1Timer();
}

void World::SetUpIntro() {
  GameState& s = form.State();
  s.screen = kScreenIntroFadeIn1;
  s.introAlpha = 120;  // a partial blend, the intro's usual case
  s.transitionFrame = -1;
  input.MoveTo(400, 300);
  form.Timer1Timer();
  s.introAlpha = 120;
  Snapshot();
}

void World::SetUpMenu() {
  GameState& s = form.State();
  s.screen = kScreenMenu;
  s.transitionFrame = -1;
  s.mouseDown = false;
  input.MoveTo(500, 560);  // over the play button: its highlight is drawn
  form.Timer1Timer();
  Snapshot();
}

void World::SetUpHeaviest() {
  clock.Set(1);
  form.initGame();
  GameState& s = form.State();
  s.transitionFrame = -1;
  // Slots in order, then: slots 0 to 6 stay in the tray, slot 7 is held, the next 54 are
  // placed, the rest wait further down the tray out of sight.
  std::vector<int> bySlot;
  for (int i = 0; i < kPieceTableSize; ++i)
    if (s.pieces[i].state == 1) bySlot.push_back(i);
  std::sort(bySlot.begin(), bySlot.end(),
            [&s](int a, int b) { return s.pieces[a].targetY < s.pieces[b].targetY; });
  for (int k = 0; k < 7; ++k) {
    TPiece& p = s.pieces[bySlot[k]];
    if (p.angle == 0) p.angle = 3;  // every visible piece is turned
  }
  TPiece& held = s.pieces[bySlot[7]];
  held.state = kHeld;
  s.heldSlotY = held.targetY;
  for (int k = 8; k < 8 + 54; ++k) s.pieces[bySlot[k]].state = kPlaced;
  s.piecesLeft = s.pieceCount - 54;
  s.holding = true;
  s.mouseDown = true;
  s.dropPending = false;
  s.thumbPos = kThumbForSevenPieces;
  s.thumbPosF = kThumbForSevenPieces;
  // All 51 sparks alive, spread over the board and the tray, fading at different stages.
  for (int k = 0; k < kParticleCount; ++k) {
    TParticle& p = s.particles[k];
    p.active = true;
    p.x = 20 + (k * 137) % 740;
    p.y = 40 + (k * 89) % 500;
    p.dx = k % 3 - 1;
    p.dy = (k / 3) % 3 - 1;
    p.image = k % 2 == 0 ? 0 : 2;
    p.alpha = 255 - (k * 4) % 200;
    p.fade = 10;
  }
  const ParticlePool sparks = s.particles;
  input.MoveTo(kHeldX, kHeldY);
  // One frame settles the tray offset from the thumb; then the sparks go back to where they
  // were, so that every benchmarked frame moves and draws all 51 (none dies in it).
  form.Timer1Timer();
  s.particles = sparks;
  Snapshot();
}

std::vector<Draw> World::HeaviestDraws() const {
  const GameState& s = saved_;
  const media::ImageList& layout = form.DXImageList1;
  const media::ImageList& puzzle = form.Puzzle();
  const media::ImageItem& sheet = puzzle.Item(0);
  std::vector<Draw> draws;
  auto copy = [&draws](const media::ImageItem& item, int x, int y, int pattern) {
    Draw d;
    d.kind = Draw::kCopy;
    d.item = &item;
    d.x = x;
    d.y = y;
    d.pattern = pattern;
    draws.push_back(d);
  };
  copy(layout.Item(0), 0, 0, 0);
  copy(layout.Item(10), 0, 0, 0);
  if (s.piecesLeft == 0) {
    copy(layout.Item(28), 74, 511, 0);
  } else {
    copy(layout.Item(14), 0, 520, 0);
  }
  // The pointer is over the board: no toolbar highlight, caption or click.
  if (s.autoPlace) copy(layout.Item(12), 84, 20, 0);
  if (!s.showHint) copy(layout.Item(13), 113, 20, 0);
  if (!s.musicOn) copy(layout.Item(13), 142, 20, 0);
  if (!s.particlesOn) copy(layout.Item(13), 173, 20, 0);
  if (!s.wobbleOn) copy(layout.Item(13), 205, 20, 0);
  if (s.showHint) copy(puzzle.Item(1), 31, 47, 0);
  copy(layout.Item(7 + s.thumbState), 641, s.thumbPos, 0);
  for (int i = 0; i < kPieceTableSize; ++i) {
    const TPiece& p = s.pieces[i];
    const int screenY = p.y - s.trayOffset;
    if (p.state == 1 && 20 < screenY && screenY < 520) {
      Draw d;
      d.kind = Draw::kRotated;
      d.item = &sheet;
      d.pattern = i;
      d.x = p.x;
      d.y = screenY;
      d.angle = s.wobbleOn ? p.angle : 0;
      draws.push_back(d);
    }
  }
  copy(layout.Item(1 + s.upArrowState), 656, 0, 0);
  copy(layout.Item(4 + s.downArrowState), 656, 504, 0);
  for (int i = 0; i < kPieceTableSize; ++i) {
    const TPiece& p = s.pieces[i];
    if (p.state == 3) copy(sheet, p.boardX, p.boardY, i);
  }
  for (int i = 0; i < kPieceTableSize; ++i)
    if (s.pieces[i].state == 2) copy(sheet, s.mouseX - 45, s.mouseY - 45, i);
  for (const TParticle& p : s.particles) {
    if (!p.active) continue;
    const int x = p.x + p.dx;
    const int y = p.y + p.dy;
    const int alpha = std::max(0, p.alpha - p.fade);
    Draw d;
    d.kind = Draw::kAdd;
    d.item = &form.DXImageParticles.Item(p.image);
    d.rect = {x, y, x + 30, y + 30};
    d.alpha = alpha;
    draws.push_back(d);
  }
  return draws;
}

void RunDraws(const std::vector<Draw>& draws, media::Surface& dest) {
  for (const Draw& d : draws) {
    switch (d.kind) {
      case Draw::kCopy: d.item->DrawImage(dest, d.x, d.y, d.pattern); break;
      case Draw::kAdd: d.item->DrawImageAdd(dest, d.rect, d.pattern, d.alpha); break;
      case Draw::kRotated:
        d.item->DrawImageRotated(dest, d.x, d.y, 90, 90, d.pattern, 0.5, 0.5, d.angle);
        break;
    }
  }
}

}  // namespace tamsor::bench
