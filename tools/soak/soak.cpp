// soak.cpp: the soak's input generator, its invariant checker and the run itself.
#include "soak.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>

#include "media/game_error.h"
#include "media/headless/headless.h"
#include "media/sound.h"
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAMSOR_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMSOR_SOAK_ASAN 1
#endif
#endif

#if defined(TAMSOR_SOAK_ASAN)
#include <atomic>
// From AddressSanitizer's allocator interface (gcc does not ship its header).
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own name
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own name
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#else
#include <malloc.h>
#endif

namespace tamsor::soak {

namespace {

// The screens' hit areas as a player sees them (every bound strict).
using Area = InputGenerator::Area;
constexpr Area AreaOf(const HitArea& a) { return {a.left, a.top, a.right, a.bottom}; }
constexpr Area kPicture0 = AreaOf(place::kPicture0Area);
constexpr Area kPicture1 = AreaOf(place::kPicture1Area);
constexpr Area kExitButton = AreaOf(place::kExitButton.area);
constexpr Area kAboutButton = AreaOf(place::kAboutButton.area);
constexpr Area kPlayButton = AreaOf(place::kPlayButton.area);
constexpr Area kBackButton = AreaOf(place::kBackButtonArea);
constexpr Area kUpArrow = AreaOf(place::kUpArrowArea);
constexpr Area kDownArrow = AreaOf(place::kDownArrowArea);
// Toolbar buttons 1 to 6: their x ranges across the toolbar's band.
constexpr Area ToolbarArea(int k) {
  return {place::kToolbar[k].left, place::kToolbarTop, place::kToolbar[k].right,
          place::kToolbarBottom};
}
constexpr Area kToolbar[place::kToolButtonCount] = {ToolbarArea(0), ToolbarArea(1), ToolbarArea(2),
                                                    ToolbarArea(3), ToolbarArea(4), ToolbarArea(5)};

constexpr int kPiecesInGame = place::kBoardColumns * place::kBoardRows;
// A held piece hangs with its image centred on the cursor.
constexpr int kHalf = place::kPieceSize / 2;
// The last pixel inside the pick-up and the snap boxes, and the first outside the snap box.
constexpr int kPickReach = place::kPickTolerance - 1;
constexpr int kSnapReach = place::kSnapTolerance - 1;
// The tray's columns, and where a piece gliding right comes to rest (x steps by 3).
constexpr int kLeftX = place::kLeftColumnX;
constexpr int kRightX = place::kRightColumnX;
constexpr int kRightRestX = kRightX + 2;
// A slot's centre in tray y.
constexpr int SlotY(int slot) { return place::kFirstSlotY + place::kSlotPitch * slot; }

}  // namespace

// ---- SoakRandom ----

std::uint64_t SoakRandom::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// ---- InputGenerator ----

void InputGenerator::NewForm() {
  stepCount_ = 0;
  stepNext_ = 0;
  waiting_ = 0;
  pending_ = Pending::kNone;
  focused_ = true;
  buttonDown_ = false;
  inGame_ = false;
  // Each program's first shuffle gets its own clock.
  FrameInput& first = Step();
  first.setClock = true;
  first.clock = random_.Next() >> 16;
}

FrameInput InputGenerator::Next(const GameState& s) {
  const bool inGame = s.screen == kScreenGame;
  if (inGame && !inGame_) {
    // A new game (or the first game frame after one): decide how it will be played.
    finisher_ = random_.PerMille(450);
  }
  inGame_ = inGame;
  if (waiting_ > 0) {
    --waiting_;
    return FrameInput{};
  }
  if (stepNext_ == stepCount_) {
    stepCount_ = 0;
    stepNext_ = 0;
    Plan(s);
  }
  if (stepNext_ == stepCount_) return FrameInput{};
  const PlannedStep& step = steps_[stepNext_++];
  waiting_ = step.waitAfter;
  const FrameInput& in = step.input;
  if (in.focus >= 0) focused_ = in.focus == 1;
  for (int e = 0; e < in.eventCount; ++e) buttonDown_ = in.events[e] == FrameInput::kPress;
  return in;
}

FrameInput& InputGenerator::Step() {
  // A plan longer than the buffer folds its tail into the last step; no plan comes near it.
  if (stepCount_ == kMaxSteps) return steps_[kMaxSteps - 1].input;
  steps_[stepCount_] = PlannedStep{};
  return steps_[stepCount_++].input;
}

void InputGenerator::Wait(int frames) {
  if (stepCount_ == 0) Step();
  steps_[stepCount_ - 1].waitAfter += frames;
}

void InputGenerator::MoveStep(int x, int y) {
  FrameInput& in = Step();
  in.move = true;
  in.x = x;
  in.y = y;
}

void InputGenerator::AddEvent(FrameInput::Event event) {
  if (stepCount_ == 0) Step();
  FrameInput& in = steps_[stepCount_ - 1].input;
  if (in.eventCount < 2) in.events[in.eventCount++] = event;
}

void InputGenerator::PointIn(int left, int top, int right, int bottom, int& x, int& y) {
  x = random_.Range(left + 1, right - 1);
  y = random_.Range(top + 1, bottom - 1);
}

void InputGenerator::RandomPoint(int& x, int& y) {
  if (random_.PerMille(870)) {
    x = random_.Range(0, 799);
    y = random_.Range(0, 599);
  } else {
    // Outside the window, on any side, negative coordinates included.
    x = random_.Range(-300, 1100);
    y = random_.Range(-300, 900);
  }
}

void InputGenerator::Plan(const GameState& s) {
  const Pending pending = pending_;
  pending_ = Pending::kNone;
  if (pending == Pending::kAidDrop && s.screen == kScreenGame) {
    PlanPlacement(s, true, true);
    return;
  }
  if (pending == Pending::kPlace && s.screen == kScreenGame) {
    PlanPlacement(s, true, false);
    return;
  }
  // Now and then the focus or the keys change on their own, whatever the screen.
  if (random_.PerMille(15)) {
    FrameInput& in = Step();
    in.focus = focused_ ? 0 : 1;
    Wait(random_.Range(0, 40));
    if (random_.PerMille(700)) Step().focus = 1;
    return;
  }
  switch (s.screen) {
    case kScreenMenu: PlanMenu(); break;
    case kScreenAbout: PlanAbout(); break;
    case kScreenGame: PlanGame(s); break;
    default: PlanIntro(); break;
  }
}

void InputGenerator::PlanIntro() {
  const int r = random_.Below(100);
  int x = 0;
  int y = 0;
  if (r < 55) {
    PlanIdle(random_.Range(5, 80));
  } else if (r < 80) {
    PlanWander(random_.Range(1, 10));
  } else if (r < 92) {
    // A press made during the intro and held acts on the menu as soon as it shows.
    const Area& a = random_.PerMille(500)   ? kPlayButton
                    : random_.PerMille(500) ? kAboutButton
                                            : kPicture1;
    PointIn(a.left, a.top, a.right, a.bottom, x, y);
    MoveStep(x, y);
    if (buttonDown_) AddEvent(FrameInput::kRelease);
    AddEvent(FrameInput::kPress);
    Wait(random_.Range(1, 300));
    Step();
    AddEvent(FrameInput::kRelease);
  } else {
    PlanKeys();
  }
}

void InputGenerator::PlanMenu() {
  const int r = random_.Below(1000);
  if (r < 330) {
    // Sometimes a new clock, so the next shuffle deals differently.
    if (random_.PerMille(400)) {
      FrameInput& in = Step();
      in.setClock = true;
      in.clock = random_.Next() >> 16;
    }
    PlanClick(kPlayButton, random_.PerMille(850) ? random_.Range(1, 4) : random_.Range(5, 60));
  } else if (r < 430) {
    PlanClick(kAboutButton, random_.Range(1, 30));
  } else if (r < 600) {
    PlanClick(random_.PerMille(500) ? kPicture0 : kPicture1, random_.Range(1, 12));
  } else if (r < 608) {
    PlanClick(kExitButton, random_.Range(1, 15));
  } else if (r < 640) {
    // A press on the picture that slides onto the play button.
    int x = 0;
    int y = 0;
    PointIn(kPicture1.left, kPicture1.top, kPicture1.right, kPicture1.bottom, x, y);
    MoveStep(x, y);
    AddEvent(FrameInput::kPress);
    Wait(random_.Range(0, 3));
    PointIn(kPlayButton.left, kPlayButton.top, kPlayButton.right, kPlayButton.bottom, x, y);
    MoveStep(x, y);
    Wait(random_.Range(0, 25));
    Step();
    AddEvent(FrameInput::kRelease);
  } else if (r < 850) {
    PlanWander(random_.Range(1, 12));
  } else if (r < 940) {
    PlanIdle(random_.Range(1, 30));
  } else {
    PlanKeys();
  }
}

void InputGenerator::PlanAbout() {
  const int r = random_.Below(100);
  if (r < 45) {
    PlanClick(kBackButton, random_.Range(1, 40));
  } else if (r < 75) {
    PlanWander(random_.Range(1, 12));
  } else if (r < 92) {
    PlanIdle(random_.Range(1, 40));
  } else {
    PlanKeys();
  }
}

void InputGenerator::PlanGame(const GameState& s) {
  // Weights for a game played to the end, for one played at random, and for a finished one.
  enum Kind {
    kPlace,
    kMiss,
    kAid,
    kClickButton,
    kKeys,
    kArrow,
    kThumb,
    kWander,
    kIdle,
    kDouble,
    kLeave,
    kDragAway,
    kKinds
  };
  static constexpr int kFinisher[kKinds] = {710, 30, 50, 30, 30, 20, 30, 30, 20, 30, 0, 1};
  static constexpr int kCasual[kKinds] = {170, 140, 50, 100, 80, 70, 70, 110, 50, 40, 100, 20};
  static constexpr int kDone[kKinds] = {0, 0, 0, 60, 60, 40, 40, 100, 60, 0, 640, 0};
  const int* weights = s.piecesLeft == 0 ? kDone : finisher_ ? kFinisher : kCasual;
  int total = 0;
  for (int k = 0; k < kKinds; ++k) total += weights[k];
  int r = random_.Below(total);
  int kind = 0;
  while (kind < kKinds - 1 && r >= weights[kind]) r -= weights[kind++];
  int x = 0;
  int y = 0;
  switch (kind) {
    case kPlace: PlanPlacement(s, true, false); break;
    case kMiss: PlanPlacement(s, false, false); break;
    case kAid:
      if (!s.autoPlace) {
        PlanClick(kToolbar[place::kAidButton - 1], 1);
        Wait(random_.Range(0, 4));
      }
      pending_ = Pending::kAidDrop;
      break;
    case kClickButton: {
      const Area& b = kToolbar[random_.Range(1, 5)];
      if (random_.PerMille(120)) {
        // On the band's edge, where no button counts.
        MoveStep(random_.Range(b.left + 1, b.right - 1), random_.PerMille(500) ? 5 : 31);
        AddEvent(FrameInput::kPress);
        Wait(random_.Range(1, 8));
        Step();
        AddEvent(FrameInput::kRelease);
      } else {
        PlanClick(b, random_.PerMille(800) ? random_.Range(1, 5) : random_.Range(6, 40));
      }
      break;
    }
    case kKeys: PlanKeys(); break;
    case kArrow: PlanArrow(random_.PerMille(500), random_.Range(1, 150)); break;
    case kThumb: PlanThumbDrag(s); break;
    case kWander: PlanWander(random_.Range(1, 15)); break;
    case kIdle: PlanIdle(random_.Range(1, 40)); break;
    case kDouble: PlanDoubleHold(s); break;
    case kLeave: PlanClick(kToolbar[0], random_.Range(1, 8)); break;
    case kDragAway: {
      // A held piece dragged across the toolbar: over button 2 it flips the aid, over
      // button 1 it leaves the game with the piece still held.
      const int i = VisibleTrayPiece(s);
      if (i < 0) {
        PlanWander(3);
        break;
      }
      const TPiece& p = s.pieces[i];
      MoveStep(p.x, p.y - s.trayOffset);
      if (buttonDown_) AddEvent(FrameInput::kRelease);
      AddEvent(FrameInput::kPress);
      const Area& b = kToolbar[random_.PerMille(600) ? 0 : 1];
      PointIn(b.left, b.top, b.right, b.bottom, x, y);
      MoveStep(x, y);
      Wait(random_.Range(0, 14));
      Step();
      AddEvent(FrameInput::kRelease);
      break;
    }
    default: break;
  }
}

int InputGenerator::VisibleTrayPiece(const GameState& s) {
  // A waiting piece whose pick-up box lies clear of both arrows; one at random.
  int chosen = -1;
  int seen = 0;
  for (int i = 0; i < kPiecesInGame; ++i) {
    const TPiece& p = s.pieces[i];
    const int cy = p.y - s.trayOffset;
    // Clear of the arrows by the pick-up reach and two pixels more.
    if (p.state != kInTray || cy < kUpArrow.bottom + kPickReach + 3 ||
        cy > kDownArrow.top - kPickReach - 3)
      continue;
    ++seen;
    if (random_.Below(seen) == 0) chosen = i;
  }
  return chosen;
}

void InputGenerator::PlanPlacement(const GameState& s, bool onPlace, bool anywhere) {
  const int i = VisibleTrayPiece(s);
  if (i < 0) {
    if (s.piecesLeft > 0) {
      PlanScrollToTop(s);
      pending_ = anywhere ? Pending::kAidDrop : Pending::kPlace;
    } else {
      PlanWander(2);
    }
    return;
  }
  const TPiece& p = s.pieces[i];
  const int cx = p.x;
  const int cy = p.y - s.trayOffset;
  // Mostly well inside the 39-pixel pick-up box, sometimes on its last pixel.
  int ox = random_.Range(-12, 12);
  int oy = random_.Range(-12, 12);
  if (random_.PerMille(100)) ox = random_.PerMille(500) ? kPickReach : -kPickReach;
  if (random_.PerMille(100)) oy = random_.PerMille(500) ? kPickReach : -kPickReach;
  MoveStep(cx + ox, cy + oy);
  if (buttonDown_) AddEvent(FrameInput::kRelease);
  AddEvent(FrameInput::kPress);
  Wait(random_.Range(0, 2));

  int tx = 0;
  int ty = 0;
  if (anywhere) {
    RandomPoint(tx, ty);
  } else {
    tx = p.boardX + kHalf;
    ty = p.boardY + kHalf;
    if (onPlace) {
      // Strictly within 20 of the place's centre in both directions, 19 at the most.
      tx += random_.PerMille(150) ? (random_.PerMille(500) ? kSnapReach : -kSnapReach)
                                  : random_.Range(-15, 15);
      ty += random_.PerMille(150) ? (random_.PerMille(500) ? kSnapReach : -kSnapReach)
                                  : random_.Range(-15, 15);
    } else if (random_.PerMille(400)) {
      // Just off: 20 in one direction is already too far.
      tx += random_.PerMille(500) ? place::kSnapTolerance : -place::kSnapTolerance;
      ty += random_.Range(-kSnapReach, kSnapReach);
      if (random_.PerMille(500)) {
        const int t = tx - (p.boardX + kHalf);
        tx = p.boardX + kHalf + random_.Range(-kSnapReach, kSnapReach);
        ty = p.boardY + kHalf + t;
      }
    } else {
      RandomPoint(tx, ty);
    }
  }
  // A few steps along the way, as a hand moves.
  const int sx = cx + ox;
  const int sy = cy + oy;
  const int n = random_.Range(0, 6);
  for (int k = 1; k <= n; ++k) MoveStep(sx + (tx - sx) * k / (n + 1), sy + (ty - sy) * k / (n + 1));
  MoveStep(tx, ty);
  Wait(random_.Range(0, 3));
  Step();
  AddEvent(FrameInput::kRelease);
  Wait(random_.Range(0, 2));
}

void InputGenerator::PlanScrollToTop(const GameState& s) {
  if (random_.PerMille(500)) {
    FrameInput& in = Step();
    in.focus = 1;
    in.keyUp = 1;
    in.keyDown = 0;
    Wait(s.thumbPos - place::kThumbTop + 2);
    Step().keyUp = 0;
  } else {
    // Grab the thumb and pull it past the top.
    MoveStep(random_.Range(place::kThumbAreaLeft + 1, place::kThumbAreaRight - 1),
             s.thumbPos + random_.Range(1, place::kThumbHeight - 1));
    if (buttonDown_) AddEvent(FrameInput::kRelease);
    AddEvent(FrameInput::kPress);
    MoveStep((place::kThumbAreaLeft + place::kThumbAreaRight) / 2, random_.Range(-80, 30));
    Step();
    AddEvent(FrameInput::kRelease);
  }
}

void InputGenerator::PlanWander(int steps) {
  for (int k = 0; k < steps; ++k) {
    int x = 0;
    int y = 0;
    RandomPoint(x, y);
    MoveStep(x, y);
    const int r = random_.Below(1000);
    if (r < 120) {
      AddEvent(buttonDown_ ? FrameInput::kRelease : FrameInput::kPress);
      buttonDown_ = !buttonDown_;
    } else if (r < 150) {
      // Both between two frames: no frame sees this click.
      AddEvent(FrameInput::kPress);
      AddEvent(FrameInput::kRelease);
      buttonDown_ = false;
    } else if (r < 165) {
      // A release and a new press in one gap.
      AddEvent(FrameInput::kRelease);
      AddEvent(FrameInput::kPress);
      buttonDown_ = true;
    }
    Wait(random_.Range(0, 4));
  }
}

void InputGenerator::PlanIdle(int frames) {
  Step();
  Wait(frames - 1);
}

void InputGenerator::PlanClick(const Area& a, int holdFrames) {
  int x = 0;
  int y = 0;
  // Sometimes the cursor comes over the target a frame early, showing its highlight.
  if (random_.PerMille(300)) {
    PointIn(a.left, a.top, a.right, a.bottom, x, y);
    MoveStep(x, y);
  }
  PointIn(a.left, a.top, a.right, a.bottom, x, y);
  MoveStep(x, y);
  if (buttonDown_) AddEvent(FrameInput::kRelease);
  AddEvent(FrameInput::kPress);
  Wait(holdFrames - 1);
  Step();
  AddEvent(FrameInput::kRelease);
}

void InputGenerator::PlanKeys() {
  const int r = random_.Below(100);
  FrameInput& in = Step();
  if (r < 45) {
    in.keyUp = 1;
  } else if (r < 90) {
    in.keyDown = 1;
  } else {
    in.keyUp = 1;
    in.keyDown = 1;
  }
  if (!focused_ && random_.PerMille(700)) in.focus = 1;
  Wait(random_.Range(0, 120));
  if (random_.PerMille(150)) {
    // The window loses the focus while a key is held: the key reads as let go.
    Step().focus = 0;
    Wait(random_.Range(0, 20));
    Step().focus = 1;
  }
  FrameInput& off = Step();
  off.keyUp = 0;
  off.keyDown = 0;
}

void InputGenerator::PlanArrow(bool up, int frames) {
  PlanClick(up ? kUpArrow : kDownArrow, frames);
}

void InputGenerator::PlanThumbDrag(const GameState& s) {
  int y = s.thumbPos + random_.Range(1, 44);
  if (random_.PerMille(200)) {
    // The press begins beside the thumb and slides onto it.
    MoveStep(random_.Range(600, 640), y);
    if (!buttonDown_) AddEvent(FrameInput::kPress);
    MoveStep(random_.Range(643, 656), y);
  } else {
    if (random_.PerMille(400)) MoveStep(random_.Range(643, 656), y);
    MoveStep(random_.Range(643, 656), y);
    if (buttonDown_) AddEvent(FrameInput::kRelease);
    AddEvent(FrameInput::kPress);
  }
  const int n = random_.Range(1, 8);
  for (int k = 0; k < n; ++k) {
    y += random_.Range(-150, 150);
    MoveStep(random_.PerMille(800) ? random_.Range(630, 670) : random_.Range(-100, 900), y);
    Wait(random_.Range(0, 3));
  }
  Step();
  AddEvent(FrameInput::kRelease);
}

void InputGenerator::PlanDoubleHold(const GameState& s) {
  const int i = VisibleTrayPiece(s);
  if (i < 0) {
    PlanWander(2);
    return;
  }
  const TPiece& p = s.pieces[i];
  MoveStep(p.x, p.y - s.trayOffset);
  if (buttonDown_) AddEvent(FrameInput::kRelease);
  AddEvent(FrameInput::kPress);
  // Off the tray a little, then a release and a new press in one gap between frames, with
  // the cursor back over the tray where another piece may wait.
  MoveStep(p.x - random_.Range(30, 200), p.y - s.trayOffset + random_.Range(-40, 40));
  const int j = VisibleTrayPiece(s);
  const int cx = j >= 0 ? s.pieces[j].x : p.x;
  const int cy = j >= 0 ? s.pieces[j].y - s.trayOffset : p.y - s.trayOffset;
  MoveStep(cx + random_.Range(-10, 10), cy + random_.Range(-10, 10));
  AddEvent(FrameInput::kRelease);
  AddEvent(FrameInput::kPress);
  Wait(random_.Range(0, 3));
  const TPiece& target = s.pieces[j >= 0 ? j : i];
  MoveStep(target.boardX + kHalf + random_.Range(-15, 15),
           target.boardY + kHalf + random_.Range(-15, 15));
  Wait(random_.Range(0, 2));
  Step();
  AddEvent(FrameInput::kRelease);
}

// ---- SoundLog and InvariantChecker ----

bool SoundLog::Played(int index) const { return PlayedCount(index) > 0; }

int SoundLog::PlayedCount(int index) const {
  int n = 0;
  for (int k = 0; k < count; ++k) n += calls[k].play && calls[k].index == index ? 1 : 0;
  return n;
}

namespace {

bool Fail(Failure& failure, const char* format, long long a = 0, long long b = 0, long long c = 0) {
  std::snprintf(failure.text, sizeof failure.text, format, a, b, c);
  return false;
}

}  // namespace

bool InvariantChecker::CheckState(const GameState& s, Failure& f) {
  if (s.screen < kScreenMenu || s.screen > kScreenIntroFadeOut2)
    return Fail(f, "screen is %lld, outside 1..7", s.screen);
  if (s.transitionFrame < -1 || s.transitionFrame > 20)
    return Fail(f, "transitionFrame is %lld, outside -1..20", s.transitionFrame);
  if (s.puzzleChoice != 0 && s.puzzleChoice != 1)
    return Fail(f, "puzzleChoice is %lld", s.puzzleChoice);
  for (int k = 0; k < kParticleCount; ++k) {
    const TParticle& p = s.particles[k];
    if (p.alpha < 0 || p.alpha > 255)
      return Fail(f, "spark %lld has alpha %lld, outside 0..255", k, p.alpha);
    if (p.active && (p.image < 0 || p.image >= item::kSparkCount))
      return Fail(f, "spark %lld draws particle item %lld", k, p.image);
  }
  int held = 0;
  for (int i = 0; i < kPieceTableSize; ++i) held += s.pieces[i].state == kHeld ? 1 : 0;
  if (held > 1) return Fail(f, "%lld pieces are held at once", held);
  for (int i = kPiecesInGame; i < kPieceTableSize; ++i) {
    const TPiece& p = s.pieces[i];
    if (p.state != kNoPiece || p.x != 0 || p.y != 0 || p.targetX != 0 || p.targetY != 0 ||
        p.boardX != 0 || p.boardY != 0 || p.angle != 0 || p.spin != 0)
      return Fail(f, "record %lld, beyond the 108 pieces of a game, was written", i);
  }
  if (s.pieceCount == 0) return true;  // no game yet
  if (s.pieceCount != kPiecesInGame) return Fail(f, "pieceCount is %lld", s.pieceCount);

  // One piece per tray slot 0..piecesLeft-1, each in its slot's column.
  bool slotTaken[kPiecesInGame] = {};
  int inTray = 0;
  int notPlaced = 0;
  for (int i = 0; i < kPiecesInGame; ++i) {
    const TPiece& p = s.pieces[i];
    if (p.state < kInTray || p.state > kPlaced)
      return Fail(f, "piece %lld has state %lld", i, p.state);
    if (p.angle < -5 || p.angle > 5) return Fail(f, "piece %lld has angle %lld", i, p.angle);
    if (p.spin != 1 && p.spin != -1) return Fail(f, "piece %lld has spin %lld", i, p.spin);
    if (p.boardX != place::kBoardLeft + place::kCellSize * (i % place::kBoardColumns) ||
        p.boardY != place::kBoardTop + place::kCellSize * (i / place::kBoardColumns))
      return Fail(f, "piece %lld has its board place at (%lld, %lld)", i, p.boardX, p.boardY);
    if (p.targetX != kLeftX && p.targetX != kRightX)
      return Fail(f, "piece %lld has targetX %lld", i, p.targetX);
    // Gliding: x steps by 3 between the columns and rests at 700, 701, 740 or 742; y climbs
    // 5 a frame and lands exactly on its slot.
    if (p.x < kLeftX || p.x > kRightRestX) return Fail(f, "piece %lld has x %lld", i, p.x);
    if (p.y < p.targetY || (p.y - p.targetY) % place::kGlideUp != 0)
      return Fail(f, "piece %lld has y %lld with targetY %lld", i, p.y, p.targetY);
    if (p.state == kPlaced) continue;
    ++notPlaced;
    ++inTray;
    const int slot = (p.targetY - SlotY(0)) / place::kSlotPitch;
    if ((p.targetY - SlotY(0)) % place::kSlotPitch != 0 || slot < 0 || slot >= s.piecesLeft)
      return Fail(f, "piece %lld waits at targetY %lld with %lld pieces left", i, p.targetY,
                  s.piecesLeft);
    if (slotTaken[slot]) return Fail(f, "tray slot %lld holds two pieces (one is %lld)", slot, i);
    slotTaken[slot] = true;
    if (p.targetX != (slot % 2 == 0 ? kLeftX : kRightX))
      return Fail(f, "piece %lld in slot %lld has targetX %lld", i, slot, p.targetX);
  }
  if (inTray != s.piecesLeft || notPlaced != s.piecesLeft)
    return Fail(f, "piecesLeft is %lld but %lld pieces are not placed", s.piecesLeft, notPlaced);
  return true;
}

void InvariantChecker::BeforeFrame(const GameState& s) {
  screen_ = s.screen;
  piecesLeft_ = s.piecesLeft;
  transitionFrame_ = s.transitionFrame;
  transitionAction_ = s.transitionAction;
}

bool InvariantChecker::AfterFrame(const GameState& s, const SoundLog& sounds, Failure& f) {
  if (!CheckState(s, f)) return false;
  if (sounds.overflow) return Fail(f, "more than %lld sound calls in one frame", SoundLog::kMax);
  for (int k = 0; k < sounds.count; ++k) {
    if (sounds.calls[k].index < 0 || sounds.calls[k].index >= media::kSoundCount)
      return Fail(f, "sound %lld is not in the bank", sounds.calls[k].index);
  }
  if (screen_ == kScreenGame) {
    if (s.thumbPos < place::kThumbTop || s.thumbPos > place::kThumbBottom)
      return Fail(f, "thumbPos is %lld after a game frame", s.thumbPos);
    if (s.thumbPosF != static_cast<double>(s.thumbPos))
      return Fail(f, "thumbPosF differs from thumbPos %lld after a game frame", s.thumbPos);
    const auto offset = static_cast<std::int32_t>(std::nearbyint(
        static_cast<double>((s.thumbPos - place::kThumbTop) * (s.pieceCount * place::kSlotPitch)) /
        static_cast<double>(place::kTrayScrollDivisor)));
    if (s.trayOffset != offset)
      return Fail(f, "trayOffset is %lld for thumbPos %lld", s.trayOffset, s.thumbPos);
  }
  // The midpoint of a play transition deals a new game and starts the music.
  const bool newGame = transitionFrame_ == 10 && transitionAction_ == kActionNewGame;
  if (newGame) {
    if (s.piecesLeft != kPiecesInGame || s.screen != kScreenGame)
      return Fail(f, "a new game left %lld pieces and screen %lld", s.piecesLeft, s.screen);
    if (!sounds.Played(media::kSoundMusic)) return Fail(f, "a new game did not start the music");
    return true;
  }
  if (s.piecesLeft != piecesLeft_) {
    if (screen_ != kScreenGame || s.piecesLeft != piecesLeft_ - 1)
      return Fail(f, "piecesLeft went from %lld to %lld on screen %lld", piecesLeft_, s.piecesLeft,
                  screen_);
    const int placeSounds = sounds.PlayedCount(media::kSoundSnap) +
                            sounds.PlayedCount(media::kSoundHarp) +
                            sounds.PlayedCount(media::kSoundApplause);
    if (placeSounds != 1) return Fail(f, "a placement made %lld placing sounds", placeSounds);
    if ((s.piecesLeft == 0) != sounds.Played(media::kSoundApplause))
      return Fail(f, "the applause and the last piece disagree (%lld left)", s.piecesLeft);
  }
  return true;
}

// ---- the run ----

namespace {

class SoakSoundBank : public media::SoundBank {
 public:
  void PlaySound(int index) override { Add(true, index); }
  void StopSound(int index) override { Add(false, index); }
  SoundLog log;

 private:
  void Add(bool play, int index) {
    if (log.count == SoundLog::kMax) {
      log.overflow = true;
      return;
    }
    log.calls[log.count++] = {play, index};
  }
};

// One program: the headless platform and the form, fresh after every exit.
struct Machine {
  Machine() : form(Platform{display, sound, input, clock}) {}
  headless::HeadlessDisplay display;
  SoakSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  TForm1 form;
};

void Apply(const FrameInput& in, Machine& m) {
  if (in.setClock) m.clock.Set(in.clock);
  if (in.focus >= 0) m.input.SetFocus(in.focus == 1);
  if (in.keyUp >= 0) m.input.HoldUp(in.keyUp == 1);
  if (in.keyDown >= 0) m.input.HoldDown(in.keyDown == 1);
  if (in.move) m.input.MoveTo(in.x, in.y);
  for (int e = 0; e < in.eventCount; ++e) {
    if (in.events[e] == FrameInput::kPress) {
      m.input.Press();
    } else {
      m.input.Release();
    }
  }
}

// Writes frames as a tamsor-sim script, runs of frames without input as one line.
class ScriptWriter {
 public:
  explicit ScriptWriter(std::ostream& out) : out_(out) {}
  ~ScriptWriter() { Flush(); }
  void Input(const FrameInput& in) {
    if (in.Empty()) return;
    Flush();
    if (in.setClock) out_ << "seed " << in.clock << '\n';
    if (in.focus >= 0) out_ << "focus " << (in.focus == 1 ? "on" : "off") << '\n';
    if (in.keyUp >= 0) out_ << "key up " << (in.keyUp == 1 ? "on" : "off") << '\n';
    if (in.keyDown >= 0) out_ << "key down " << (in.keyDown == 1 ? "on" : "off") << '\n';
    if (in.move) out_ << "move " << in.x << ' ' << in.y << '\n';
    for (int e = 0; e < in.eventCount; ++e)
      out_ << (in.events[e] == FrameInput::kPress ? "press" : "release") << '\n';
  }
  void Frame() { ++frames_; }
  void Flush() {
    if (frames_ > 0) out_ << "frames " << frames_ << '\n';
    frames_ = 0;
  }

 private:
  std::ostream& out_;
  long long frames_ = 0;
};

}  // namespace

SoakResult RunSoak(const SoakOptions& o) {
  SoakResult r;
  SoakStats& st = r.stats;
  InputGenerator generator(o.seed);
  InvariantChecker checker;
  std::unique_ptr<Machine> m;
  std::unique_ptr<ScriptWriter> script;
  Failure failure;
  int allocatingFramesOfForm = 0;
  auto fail = [&](std::uint64_t frame, const std::string& what) {
    r.ok = false;
    r.failedFrame = frame;
    r.failure = "frame " + std::to_string(frame) + " (seed " + std::to_string(o.seed) +
                ", the form started at frame " + std::to_string(r.formFirstFrame) + "): " + what;
    if (m) r.last = m->form.State();
  };

  for (std::uint64_t frame = 1; frame <= o.frames; ++frame) {
    if (!m || m->form.Closed()) {
      m.reset();
      m = std::make_unique<Machine>();
      try {
        m->form.FormCreate();
      } catch (const media::GameError& e) {
        fail(frame, std::string("the form could not start: ") + e.what());
        return r;
      }
      // The window's first showing starts the display.
      m->display.Start(o.surfaceWidth, o.surfaceHeight);
      generator.NewForm();
      checker = InvariantChecker{};
      r.formFirstFrame = frame;
      allocatingFramesOfForm = 0;
      ++st.forms;
      if (o.script != nullptr && frame == o.scriptFrom) {
        script = std::make_unique<ScriptWriter>(*o.script);
        *o.script << "# tamsor-soak " << o.frames << ' ' << o.seed << ": frames " << frame << " to "
                  << (o.scriptTo != 0 ? o.scriptTo : o.frames) << '\n';
      }
    }
    const std::uint64_t allocationsBefore = o.allocations != nullptr ? o.allocations() : 0;
    GameState& s = m->form.State();
    const FrameInput in = generator.Next(s);
    if (script) script->Input(in);
    Apply(in, *m);

    const std::int32_t screenBefore = s.screen;
    const std::int32_t piecesLeftBefore = s.piecesLeft;
    const bool aidBefore = s.autoPlace;
    int heldBefore = 0;
    for (const TPiece& p : s.pieces) heldBefore += p.state == kHeld ? 1 : 0;
    checker.BeforeFrame(s);
    m->sound.log.count = 0;
    m->sound.log.overflow = false;
    try {
      m->form.Timer1Timer();
    } catch (const media::GameError& e) {
      fail(frame, std::string("the frame failed: ") + e.what());
      return r;
    }
    if (script) script->Frame();
    if (!checker.AfterFrame(s, m->sound.log, failure)) {
      fail(frame, failure.text);
      return r;
    }

    ++st.frames;
    ++st.framesOnScreen[screenBefore >= 1 && screenBefore <= 7 ? screenBefore : 0];
    int held = 0;
    for (const TPiece& p : s.pieces) held += p.state == kHeld ? 1 : 0;
    if (held > heldBefore) ++st.pickUps;
    const bool newGame = screenBefore != kScreenGame && s.screen == kScreenGame;
    if (newGame) ++st.games;
    if (!newGame && s.piecesLeft < piecesLeftBefore) {
      ++st.placements;
      if (aidBefore) ++st.aidPlacements;
      if (s.piecesLeft == 0) ++st.wholeGames;
    }
    st.returns += static_cast<std::uint64_t>(m->sound.log.PlayedCount(media::kSoundReturn));
    if (screenBefore == kScreenGame && s.clickedButton != 0) ++st.toolbarClicks;
    if (screenBefore == kScreenGame && s.screen == kScreenMenu) ++st.menuReturns;
    if (screenBefore != kScreenAbout && s.screen == kScreenAbout) ++st.aboutVisits;

    if (o.allocations != nullptr) {
      const std::uint64_t made = o.allocations() - allocationsBefore;
      if (made != 0) {
        r.frameAllocations += made;
        ++r.allocatingFrames;
        if (++allocatingFramesOfForm > o.allocatingFramesPerForm) {
          fail(frame, "the frame allocated " + std::to_string(made) + " times, and " +
                          std::to_string(o.allocatingFramesPerForm) +
                          " frames of this form allocated before it");
          return r;
        }
      }
    }
    if (frame == o.warmUpFrames) {
      r.heapAfterWarmUp = HeapInUse();
      r.residentAfterWarmUp = ResidentBytes();
    }
    if (o.scriptTo != 0 && frame >= o.scriptTo) break;
  }
  if (m) r.last = m->form.State();
  r.heapAtEnd = HeapInUse();
  r.residentAtEnd = ResidentBytes();
  return r;
}

std::size_t HeapInUse() {
#if defined(TAMSOR_SOAK_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

#if defined(TAMSOR_SOAK_ASAN)
namespace {
std::atomic<std::uint64_t> sanitizerAllocations{0};
std::atomic<bool> sanitizerHooked{false};
void CountAllocation(const volatile void*, std::size_t) {
  sanitizerAllocations.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}
std::uint64_t SanitizerAllocations() {
  return sanitizerAllocations.load(std::memory_order_relaxed);
}
}  // namespace

AllocationCounter SanitizerAllocationCounter() {
  if (!sanitizerHooked.exchange(true) &&
      __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) == 0)
    return nullptr;
  return SanitizerAllocations;
}
#else
AllocationCounter SanitizerAllocationCounter() { return nullptr; }
#endif

bool UnderAddressSanitizer() {
#if defined(TAMSOR_SOAK_ASAN)
  return true;
#else
  return false;
#endif
}

std::size_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long size = 0;
  unsigned long resident = 0;
  const int got = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (got != 2) return 0;
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace tamsor::soak
