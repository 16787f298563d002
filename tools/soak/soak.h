// soak.h: a long run of seeded random input through the real core on the headless platform,
// with the game's invariants checked after every frame. Shared by tamsor-soak and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "input_generator.h"
#include "invariants.h"
#include "media/display.h"
#include "shell/game_state.h"
#include "soak_memory.h"

namespace tamsor::soak {

// What a run went through, so a test can tell that it reached every part of the game.
struct SoakStats {
  std::uint64_t frames = 0;
  std::uint64_t framesOnScreen[8] = {};
  std::uint64_t forms = 0;       // programs started: the first and one after each exit
  std::uint64_t games = 0;       // new games
  std::uint64_t wholeGames = 0;  // games played to the last piece
  std::uint64_t pickUps = 0;
  std::uint64_t placements = 0;
  std::uint64_t aidPlacements = 0;
  std::uint64_t returns = 0;
  std::uint64_t toolbarClicks = 0;
  std::uint64_t menuReturns = 0;  // games left through the toolbar
  std::uint64_t aboutVisits = 0;
};

struct SoakOptions {
  std::uint64_t frames = 1'000'000;
  std::uint64_t seed = 1;
  // When set: the process's heap allocations so far, read around every frame (input, core
  // and checks; starting a fresh form after an exit is not counted). The core allocates
  // nothing per frame; a frame may allocate only to fill a cache that lives as long as the
  // form (a drawing cache filled on the first use of a picture), so a form whose frames
  // allocate in more than `allocatingFramesPerForm` frames fails the run.
  AllocationCounter allocations = nullptr;
  int allocatingFramesPerForm = 32;
  // When set: the input of every frame from `scriptFrom` on (which must be the first frame of
  // a form) is written as a tamsor-sim script, and the run stops after frame `scriptTo`.
  std::ostream* script = nullptr;
  std::uint64_t scriptFrom = 1;
  std::uint64_t scriptTo = 0;
  // The back surface. The game's logic never looks at its size and every drawing operation
  // clips to it, so a small one (a shrunken window) runs the same game much faster.
  int surfaceWidth = media::kScreenWidth;
  int surfaceHeight = media::kScreenHeight;
  // The heap and resident size are read after this many frames and again at the end.
  std::uint64_t warmUpFrames = 20'000;
  // When set: called with the back surface after every frame (the frame counted from 1),
  // once its rules are checked.
  std::function<void(std::uint64_t frame, media::Surface& surface)> afterFrame;
};

struct SoakResult {
  bool ok = true;
  std::string failure;
  std::uint64_t failedFrame = 0;     // frames are counted from 1 over the whole run
  std::uint64_t formFirstFrame = 0;  // the first frame of the form that was running then
  SoakStats stats;
  std::size_t heapAfterWarmUp = 0;
  std::size_t heapAtEnd = 0;
  std::size_t residentAfterWarmUp = 0;
  std::size_t residentAtEnd = 0;
  // Heap allocations made inside frames, and the number of frames that made any.
  std::uint64_t frameAllocations = 0;
  std::uint64_t allocatingFrames = 0;
  // The shared state after the last frame that ran.
  GameState last;
};

// Runs the soak from the working directory, which must hold data/.
SoakResult RunSoak(const SoakOptions& options);

}  // namespace tamsor::soak
