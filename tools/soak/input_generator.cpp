// input_generator.cpp: the soak's player: what it plans on each screen.
#include "input_generator.h"

#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor::soak {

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
  InputStep& first = Step();
  first.setClock = true;
  first.clock = random_.Next() >> 16;
}

InputStep InputGenerator::Next(const GameState& s) {
  const bool inGame = s.screen == kScreenGame;
  if (inGame && !inGame_) {
    // A new game (or the first game frame after one): decide how it will be played.
    finisher_ = random_.PerMille(450);
  }
  inGame_ = inGame;
  if (waiting_ > 0) {
    --waiting_;
    return InputStep{};
  }
  if (stepNext_ == stepCount_) {
    stepCount_ = 0;
    stepNext_ = 0;
    Plan(s);
  }
  if (stepNext_ == stepCount_) return InputStep{};
  const PlannedStep& step = steps_[stepNext_++];
  waiting_ = step.waitAfter;
  const InputStep& in = step.input;
  if (in.focus >= 0) focused_ = in.focus == 1;
  for (int e = 0; e < in.eventCount; ++e) buttonDown_ = in.events[e] == InputStep::kPress;
  return in;
}

InputStep& InputGenerator::Step() {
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
  InputStep& in = Step();
  in.move = true;
  in.x = x;
  in.y = y;
}

void InputGenerator::AddEvent(InputStep::Event event) {
  if (stepCount_ == 0) Step();
  InputStep& in = steps_[stepCount_ - 1].input;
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
    InputStep& in = Step();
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
    if (buttonDown_) AddEvent(InputStep::kRelease);
    AddEvent(InputStep::kPress);
    Wait(random_.Range(1, 300));
    Step();
    AddEvent(InputStep::kRelease);
  } else {
    PlanKeys();
  }
}

void InputGenerator::PlanMenu() {
  const int r = random_.Below(1000);
  if (r < 330) {
    // Sometimes a new clock, so the next shuffle deals differently.
    if (random_.PerMille(400)) {
      InputStep& in = Step();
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
    AddEvent(InputStep::kPress);
    Wait(random_.Range(0, 3));
    PointIn(kPlayButton.left, kPlayButton.top, kPlayButton.right, kPlayButton.bottom, x, y);
    MoveStep(x, y);
    Wait(random_.Range(0, 25));
    Step();
    AddEvent(InputStep::kRelease);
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

namespace {

// What the player does next in a game: a move of each kind.
enum GameMove {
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
  kGameMoves
};

// Weights for a game played to the end, for one played at random, and for a finished one.
constexpr int kFinisherMoves[kGameMoves] = {710, 30, 50, 30, 30, 20, 30, 30, 20, 30, 0, 1};
constexpr int kCasualMoves[kGameMoves] = {170, 140, 50, 100, 80, 70, 70, 110, 50, 40, 100, 20};
constexpr int kDoneMoves[kGameMoves] = {0, 0, 0, 60, 60, 40, 40, 100, 60, 0, 640, 0};

}  // namespace

int InputGenerator::ChooseGameMove(const GameState& s) {
  const int* weights = s.piecesLeft == 0 ? kDoneMoves : finisher_ ? kFinisherMoves : kCasualMoves;
  int total = 0;
  for (int k = 0; k < kGameMoves; ++k) total += weights[k];
  int r = random_.Below(total);
  int move = 0;
  while (move < kGameMoves - 1 && r >= weights[move]) r -= weights[move++];
  return move;
}

void InputGenerator::PlanGame(const GameState& s) {
  switch (ChooseGameMove(s)) {
    case kPlace: PlanPlacement(s, true, false); break;
    case kMiss: PlanPlacement(s, false, false); break;
    case kAid:
      if (!s.autoPlace) {
        PlanClick(kToolbar[place::kAidButton - 1], 1);
        Wait(random_.Range(0, 4));
      }
      pending_ = Pending::kAidDrop;
      break;
    case kClickButton: PlanToolbarClick(); break;
    case kKeys: PlanKeys(); break;
    case kArrow: PlanArrow(random_.PerMille(500), random_.Range(1, 150)); break;
    case kThumb: PlanThumbDrag(s); break;
    case kWander: PlanWander(random_.Range(1, 15)); break;
    case kIdle: PlanIdle(random_.Range(1, 40)); break;
    case kDouble: PlanDoubleHold(s); break;
    case kLeave: PlanClick(kToolbar[0], random_.Range(1, 8)); break;
    case kDragAway: PlanDragAway(s); break;
    default: break;
  }
}

void InputGenerator::PlanToolbarClick() {
  const Area& b = kToolbar[random_.Range(1, 5)];
  if (random_.PerMille(120)) {
    // On the band's edge, where no button counts.
    MoveStep(random_.Range(b.left + 1, b.right - 1), random_.PerMille(500) ? 5 : 31);
    AddEvent(InputStep::kPress);
    Wait(random_.Range(1, 8));
    Step();
    AddEvent(InputStep::kRelease);
  } else {
    PlanClick(b, random_.PerMille(800) ? random_.Range(1, 5) : random_.Range(6, 40));
  }
}

void InputGenerator::PlanDragAway(const GameState& s) {
  // A held piece dragged across the toolbar: over button 2 it flips the aid, over button 1 it
  // leaves the game with the piece still held.
  const int i = VisibleTrayPiece(s);
  if (i < 0) {
    PlanWander(3);
    return;
  }
  const TPiece& p = s.pieces[i];
  MoveStep(p.x, p.y - s.trayOffset);
  if (buttonDown_) AddEvent(InputStep::kRelease);
  AddEvent(InputStep::kPress);
  const Area& b = kToolbar[random_.PerMille(600) ? 0 : 1];
  int x = 0;
  int y = 0;
  PointIn(b.left, b.top, b.right, b.bottom, x, y);
  MoveStep(x, y);
  Wait(random_.Range(0, 14));
  Step();
  AddEvent(InputStep::kRelease);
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
  if (buttonDown_) AddEvent(InputStep::kRelease);
  AddEvent(InputStep::kPress);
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
  AddEvent(InputStep::kRelease);
  Wait(random_.Range(0, 2));
}

void InputGenerator::PlanScrollToTop(const GameState& s) {
  if (random_.PerMille(500)) {
    InputStep& in = Step();
    in.focus = 1;
    in.keyUp = 1;
    in.keyDown = 0;
    Wait(s.thumbPos - place::kThumbTop + 2);
    Step().keyUp = 0;
  } else {
    // Grab the thumb and pull it past the top.
    MoveStep(random_.Range(place::kThumbAreaLeft + 1, place::kThumbAreaRight - 1),
             s.thumbPos + random_.Range(1, place::kThumbHeight - 1));
    if (buttonDown_) AddEvent(InputStep::kRelease);
    AddEvent(InputStep::kPress);
    MoveStep((place::kThumbAreaLeft + place::kThumbAreaRight) / 2, random_.Range(-80, 30));
    Step();
    AddEvent(InputStep::kRelease);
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
      AddEvent(buttonDown_ ? InputStep::kRelease : InputStep::kPress);
      buttonDown_ = !buttonDown_;
    } else if (r < 150) {
      // Both between two frames: no frame sees this click.
      AddEvent(InputStep::kPress);
      AddEvent(InputStep::kRelease);
      buttonDown_ = false;
    } else if (r < 165) {
      // A release and a new press in one gap.
      AddEvent(InputStep::kRelease);
      AddEvent(InputStep::kPress);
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
  if (buttonDown_) AddEvent(InputStep::kRelease);
  AddEvent(InputStep::kPress);
  Wait(holdFrames - 1);
  Step();
  AddEvent(InputStep::kRelease);
}

void InputGenerator::PlanKeys() {
  const int r = random_.Below(100);
  InputStep& in = Step();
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
  InputStep& off = Step();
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
    if (!buttonDown_) AddEvent(InputStep::kPress);
    MoveStep(random_.Range(643, 656), y);
  } else {
    if (random_.PerMille(400)) MoveStep(random_.Range(643, 656), y);
    MoveStep(random_.Range(643, 656), y);
    if (buttonDown_) AddEvent(InputStep::kRelease);
    AddEvent(InputStep::kPress);
  }
  const int n = random_.Range(1, 8);
  for (int k = 0; k < n; ++k) {
    y += random_.Range(-150, 150);
    MoveStep(random_.PerMille(800) ? random_.Range(630, 670) : random_.Range(-100, 900), y);
    Wait(random_.Range(0, 3));
  }
  Step();
  AddEvent(InputStep::kRelease);
}

void InputGenerator::PlanDoubleHold(const GameState& s) {
  const int i = VisibleTrayPiece(s);
  if (i < 0) {
    PlanWander(2);
    return;
  }
  const TPiece& p = s.pieces[i];
  MoveStep(p.x, p.y - s.trayOffset);
  if (buttonDown_) AddEvent(InputStep::kRelease);
  AddEvent(InputStep::kPress);
  // Off the tray a little, then a release and a new press in one gap between frames, with
  // the cursor back over the tray where another piece may wait.
  MoveStep(p.x - random_.Range(30, 200), p.y - s.trayOffset + random_.Range(-40, 40));
  const int j = VisibleTrayPiece(s);
  const int cx = j >= 0 ? s.pieces[j].x : p.x;
  const int cy = j >= 0 ? s.pieces[j].y - s.trayOffset : p.y - s.trayOffset;
  MoveStep(cx + random_.Range(-10, 10), cy + random_.Range(-10, 10));
  AddEvent(InputStep::kRelease);
  AddEvent(InputStep::kPress);
  Wait(random_.Range(0, 3));
  const TPiece& target = s.pieces[j >= 0 ? j : i];
  MoveStep(target.boardX + kHalf + random_.Range(-15, 15),
           target.boardY + kHalf + random_.Range(-15, 15));
  Wait(random_.Range(0, 2));
  Step();
  AddEvent(InputStep::kRelease);
}

void ApplyStep(const InputStep& in, headless::ScriptedInput& input, headless::FixedClock& clock) {
  if (in.setClock) clock.Set(in.clock);
  if (in.focus >= 0) input.SetFocus(in.focus == 1);
  if (in.keyUp >= 0) input.HoldUp(in.keyUp == 1);
  if (in.keyDown >= 0) input.HoldDown(in.keyDown == 1);
  if (in.move) input.MoveTo(in.x, in.y);
  for (int e = 0; e < in.eventCount; ++e) {
    if (in.events[e] == InputStep::kPress) {
      input.Press();
    } else {
      input.Release();
    }
  }
}

}  // namespace tamsor::soak
