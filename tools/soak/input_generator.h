// input_generator.h: the soak's player: seeded random input, one step between two frames,
// aimed at what the screen offers.
#pragma once

#include <cstdint>

#include "media/headless/headless.h"
#include "shell/game_state.h"
#include "soak_places.h"

namespace tamsor::soak {

// What happens between two frames, in this order: the clock, the focus, the scroll keys, the
// cursor, then the button events in the order given (a press and a release can both fall
// between two frames, in either order).
struct InputStep {
  enum Event : std::uint8_t { kPress, kRelease };
  bool setClock = false;
  std::uint64_t clock = 0;
  std::int8_t focus = -1;  // -1 unchanged, 0 the window loses the focus, 1 it gets it back
  std::int8_t keyUp = -1;  // -1 unchanged, 0 let go, 1 held
  std::int8_t keyDown = -1;
  bool move = false;
  int x = 0;
  int y = 0;
  std::uint8_t eventCount = 0;
  Event events[2] = {kPress, kPress};

  bool Empty() const {
    return !setClock && focus < 0 && keyUp < 0 && keyDown < 0 && !move && eventCount == 0;
  }
};

// The generator's own random numbers: splitmix64, so a run depends on its seed alone.
class SoakRandom {
 public:
  explicit SoakRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in 0..n-1 (n >= 1).
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // Uniform in lo..hi, both included.
  int Range(int lo, int hi) { return lo + Below(hi - lo + 1); }
  // True with the given chance in a thousand.
  bool PerMille(int chance) { return Below(1000) < chance; }

 private:
  std::uint64_t state_;
};

// Makes each frame's input. It plays the way a restless player would: it looks at the screen
// (the shared state) and mostly aims at what the screen offers (the menu's buttons and
// pictures, the about screen's back button, tray pieces, board places, the arrows, the thumb
// and the toolbar), sometimes wanders, leaves the window, holds keys, loses the focus, or
// squeezes a press and a release into one gap between frames. Some games it plays to the end.
// It never allocates.
class InputGenerator {
 public:
  explicit InputGenerator(std::uint64_t seed) : random_(seed) {}
  // The input to apply before the next frame.
  InputStep Next(const GameState& s);
  // A fresh program: the platform starts with the focus on and no key held.
  void NewForm();

 private:
  // A planned input and the empty frames that follow it.
  struct PlannedStep {
    InputStep input;
    int waitAfter = 0;
  };
  // A gesture that must wait for a fresh look at the screen before it can be planned.
  enum class Pending { kNone, kPlace, kAidDrop };
  static constexpr int kMaxSteps = 48;

  void Plan(const GameState& s);
  void PlanIntro();
  void PlanMenu();
  void PlanAbout();
  void PlanGame(const GameState& s);
  int ChooseGameMove(const GameState& s);
  void PlanToolbarClick();
  void PlanDragAway(const GameState& s);
  void PlanPlacement(const GameState& s, bool onPlace, bool anywhere);
  void PlanScrollToTop(const GameState& s);
  void PlanWander(int steps);
  void PlanIdle(int frames);
  void PlanClick(const Area& a, int holdFrames);
  void PlanKeys();
  void PlanArrow(bool up, int frames);
  void PlanThumbDrag(const GameState& s);
  void PlanDoubleHold(const GameState& s);

  InputStep& Step();
  void Wait(int frames);
  void MoveStep(int x, int y);
  void AddEvent(InputStep::Event event);
  void PointIn(int left, int top, int right, int bottom, int& x, int& y);
  void RandomPoint(int& x, int& y);
  int VisibleTrayPiece(const GameState& s);

  SoakRandom random_;
  PlannedStep steps_[kMaxSteps];
  int stepCount_ = 0;
  int stepNext_ = 0;
  int waiting_ = 0;
  Pending pending_ = Pending::kNone;
  // What the generator believes the platform holds, from the input it gave.
  bool focused_ = true;
  bool buttonDown_ = false;
  bool inGame_ = false;
  // The current game is played to its last piece; chosen as each game begins.
  bool finisher_ = false;
};

// Gives one frame's input to the headless platform: the clock, focus, keys, cursor, buttons.
void ApplyStep(const InputStep& in, headless::ScriptedInput& input, headless::FixedClock& clock);

}  // namespace tamsor::soak
