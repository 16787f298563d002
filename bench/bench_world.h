// bench_world.h: the real game on the headless platform, loaded from the build's data/, set up
// in the states the frame benchmarks draw: an intro frame, a menu frame and the heaviest game
// frame. Also the draws the heaviest frame makes, recorded from a real frame, for the peers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/headless/headless.h"
#include "media/image.h"
#include "shell/form.h"

namespace tamsor::bench {

// Runs from the build folder so that ./data/ is found, whatever the caller's directory.
void EnterBuildFolder();

// One drawing call as the game issues it.
using Draw = media::DrawCall;

class World {
 public:
  World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The first intro caption half faded in.
  void SetUpIntro();
  // The menu with the pointer over the play button.
  void SetUpMenu();
  // A game at its heaviest: seven rocking pieces in the visible tray, a piece held over the
  // board, all 51 sparks alive, the hint on and half of the 108 pieces placed.
  void SetUpHeaviest();

  // A new game of the second picture, its tray's pieces rocking: run with Timer1Timer, not
  // Frame, so that they go on rocking.
  void SetUpRocking();

  // Puts the state back to what the last SetUp made and runs one frame. Every call draws
  // the same frame.
  void Frame();

  // The draws the heaviest frame makes, in order: the frame run once with the back surface
  // recording every call. (The game draws no blend in it: a frame that did would stop here,
  // since the peers have none.)
  std::vector<Draw> HeaviestDraws();

  media::Surface& Back() { return display.BackSurface(); }
  TForm1& Form() { return form; }

  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  TForm1 form;

 private:
  void Snapshot();

  GameState saved_;
  int savedMouseX_ = 0;
  int savedMouseY_ = 0;
};

// Runs a list of draws through the game's own operations.
void RunDraws(const std::vector<Draw>& draws, media::Surface& dest);

}  // namespace tamsor::bench
