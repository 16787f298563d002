// bench_world.cpp: the game set up for the frame benchmarks, and its heaviest frame as a list
// of draws.
#include "bench_world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "media/held_draws.h"
#include "shell/screen_places.h"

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
  const HitArea& play = place::kPlayButton.area;
  input.MoveTo((play.left + play.right) / 2,
               (play.top + play.bottom) / 2);  // its highlight is drawn
  form.Timer1Timer();
  Snapshot();
}

void World::SetUpRocking() {
  clock.Set(1);
  form.State().puzzleChoice = 1;
  form.initGame();
  form.State().transitionFrame = -1;
  input.MoveTo(-100, -100);
  // The tray settles into place and the pieces begin to rock.
  for (int i = 0; i < 120; ++i) form.Timer1Timer();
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
    if (s.pieces[i].state == kInTray) bySlot.push_back(i);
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

std::vector<Draw> World::HeaviestDraws() {
  std::vector<Draw> draws;
  Back().drawLog = &draws;
  Frame();
  Back().drawLog = nullptr;
  for (const Draw& d : draws) {
    if (d.kind == Draw::kAlpha) {
      std::fprintf(stderr, "bench: the heaviest frame blends, which the peers cannot replay\n");
      std::exit(3);
    }
  }
  return draws;
}

void RunDraws(const std::vector<Draw>& draws, media::Surface& dest) {
  for (const Draw& d : draws) media::Draw(d, dest);
}

}  // namespace tamsor::bench
