// soak.h: a long run of seeded random input through the real core on the headless platform,
// with the game's invariants checked after every frame. Shared by tamsor-soak and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "media/display.h"
#include "shell/game_state.h"

namespace tamsor::soak {

// What happens between two frames, in this order: the clock, the focus, the scroll keys, the
// cursor, then the button events in the order given (a press and a release can both fall
// between two frames, in either order).
struct FrameInput {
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
  FrameInput Next(const GameState& s);
  // A fresh program: the platform starts with the focus on and no key held.
  void NewForm();

  // A rectangle on the screen; its bounds lie outside, as with every hit area of the game.
  struct Area {
    int left, top, right, bottom;
  };

 private:
  // A planned input and the empty frames that follow it.
  struct PlannedStep {
    FrameInput input;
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
  void PlanPlacement(const GameState& s, bool onPlace, bool anywhere);
  void PlanScrollToTop(const GameState& s);
  void PlanWander(int steps);
  void PlanIdle(int frames);
  void PlanClick(const Area& a, int holdFrames);
  void PlanKeys();
  void PlanArrow(bool up, int frames);
  void PlanThumbDrag(const GameState& s);
  void PlanDoubleHold(const GameState& s);

  FrameInput& Step();
  void Wait(int frames);
  void MoveStep(int x, int y);
  void AddEvent(FrameInput::Event event);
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

// Counts the process's heap allocations so far.
using AllocationCounter = std::uint64_t (*)();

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

// Bytes of heap in use (the sanitizer's allocator when there is one, else malloc's), and the
// process's resident size; 0 where the platform cannot tell.
std::size_t HeapInUse();
std::size_t ResidentBytes();
// True when built with AddressSanitizer, whose quarantine keeps freed memory resident.
bool UnderAddressSanitizer();

// Under AddressSanitizer: a counter of every allocation the process makes, through the
// sanitizer's allocation hook (installed on the first call). Elsewhere nullptr: only a program
// of its own (tamsor-soak) may replace operator new to count.
AllocationCounter SanitizerAllocationCounter();

}  // namespace tamsor::soak
