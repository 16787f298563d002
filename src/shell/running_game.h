// running_game.h: the one frame driver. Every program that runs the game (the desktop, the
// page, tamsor-sim, the soak) starts it, runs its frames and reports its errors here, so a rule
// about frames is written once.
//
// A RunningGame is also the home of the state of a running game: the form (its screen, game
// state, piece table, sparks, transition, toolbar switches and lists) and the count of frames
// run. Whatever decides later frames is reached from here and nowhere else; the platform around
// it holds only what the player does and sees.
#pragma once

#include <cstdint>
#include <span>

#include "media/display.h"
#include "media/held_draws.h"
#include "shell/form.h"

namespace tamsor {

class RunningGame {
 public:
  // The platform and `errors` outlive the game. Nothing is loaded before Start.
  RunningGame(const Platform& platform, media::ErrorReporter& errors);
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // Loads the image lists and sets the starting state. Any failure is reported; the timer
  // then stays off and no frame ever runs. Returns Running().
  bool Start();
  // True while frames run: started, and the form not closed.
  bool Running() const { return form_.Timer1Enabled() && !form_.Closed(); }
  // The exit button's transition closed the form; the program ends after that frame.
  bool Closed() const { return form_.Closed(); }
  // One frame; the caller runs one only while Running(). Any error in it is reported (every
  // platform the same way: the message through the ErrorReporter as a box text); the frame ends at
  // the failing step and the next runs whole. The frame's draws on the back surface are done
  // when it ends (those of a failing frame up to its failing step), or found done already
  // (held_draws.h). Allocates nothing of its own.
  void RunFrame();
  // The frames run since the start (a frame that failed counts).
  std::uint64_t Frames() const { return frames_; }

  TForm1& Form() { return form_; }
  const TForm1& Form() const { return form_; }
  GameState& State() { return form_.State(); }
  const GameState& State() const { return form_.State(); }

 private:
  // A restored snapshot sets the frame count (shell/snapshot.h).
  friend void RestoreSnapshot(RunningGame& game, std::span<const std::uint8_t> bytes);
  void Report(const char* message);

  TForm1 form_;
  // A frame's draws, done when it ends unless they repeat the last frame's.
  media::HeldDraws draws_;
  media::ErrorReporter& errors_;
  std::uint64_t frames_ = 0;
};

}  // namespace tamsor
