// invariants.h: the game's rules that the soak checks after every frame.
#pragma once

#include <cstdint>

#include "shell/game_state.h"

namespace tamsor::soak {

// One broken rule, as text; fixed size so checking never allocates.
struct Failure {
  char text[320] = {};
};

// Records the sound calls of one frame.
struct SoundLog {
  static constexpr int kMax = 32;
  struct Call {
    bool play;
    int index;
  };
  Call calls[kMax];
  int count = 0;
  bool overflow = false;
  bool Played(int index) const;
  int PlayedCount(int index) const;
};

// The game's invariants.
class InvariantChecker {
 public:
  // Rules that hold between any two frames, whatever came before.
  static bool CheckState(const GameState& s, Failure& failure);
  // Note the state before a frame.
  void BeforeFrame(const GameState& s);
  // Rules about the frame just run: the state rules, plus how the frame changed the pieces
  // left, the thumb after a game frame, and the sounds of a placement or a new game.
  bool AfterFrame(const GameState& s, const SoundLog& sounds, Failure& failure);

 private:
  std::int32_t screen_ = 0;
  std::int32_t piecesLeft_ = 0;
  std::int32_t transitionFrame_ = -1;
  std::int32_t transitionAction_ = 0;
};

}  // namespace tamsor::soak
