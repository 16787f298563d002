// invariants.cpp: the game's rules, checked between frames and about each frame.
#include "invariants.h"

#include <cmath>
#include <cstdio>

#include "media/sound.h"
#include "shell/form.h"
#include "soak_places.h"

namespace tamsor::soak {

bool SoundLog::Played(int index) const { return PlayedCount(index) > 0; }

// Counts only entries whose play flag is set, so a logged call that is not a play never passes for
// one. The loop stops at count because the slots after it are not filled in.
int SoundLog::PlayedCount(int index) const {
  int n = 0;
  for (int k = 0; k < count; ++k) n += calls[k].play && calls[k].index == index ? 1 : 0;
  return n;
}

namespace {

// The parameters widen integer arguments to long long, so every number in a format must be written
// %lld. Unused arguments stay 0 and are ignored, and text longer than the buffer is cut. It
// returns false so that a check can report and leave in one statement.
bool Fail(Failure& failure, const char* format, long long a = 0, long long b = 0, long long c = 0) {
  std::snprintf(failure.text, sizeof failure.text, format, a, b, c);
  return false;
}

}  // namespace

// Stops at the first broken rule, so the failure text describes that one alone. It compares
// nothing with an earlier frame, which lets it run at any point between frames.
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
    // The image matters only while a spark is active; an inactive one may keep any value there,
    // though its alpha is still checked.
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
    // Places run row by row: the piece numbered kBoardColumns + 1 belongs in column 1 of row 1,
    // both counted from 0.
    if (p.boardX != place::kBoardLeft + place::kCellSize * (i % place::kBoardColumns) ||
        p.boardY != place::kBoardTop + place::kCellSize * (i / place::kBoardColumns))
      return Fail(f, "piece %lld has its board place at (%lld, %lld)", i, p.boardX, p.boardY);
    if (p.targetX != kLeftX && p.targetX != kRightX)
      return Fail(f, "piece %lld has targetX %lld", i, p.targetX);
    // Gliding: x steps by 3 between the columns and rests at 700, 701, 740 or 742; y climbs
    // 5 a frame and lands exactly on its slot.
    if (p.x < kLeftX || p.x > kRightRestX) return Fail(f, "piece %lld has x %lld", i, p.x);
    // With a climb of 5, a piece 15 below its slot arrives in three frames, while one 12 below
    // would step past it.
    if (p.y < p.targetY || (p.y - p.targetY) % place::kGlideUp != 0)
      return Fail(f, "piece %lld has y %lld with targetY %lld", i, p.y, p.targetY);
    // A placed piece has no tray slot to account for. A held piece does not skip: it keeps its
    // slot and counts among the pieces left.
    if (p.state == kPlaced) continue;
    ++notPlaced;
    ++inTray;
    const int slot = (p.targetY - SlotY(0)) / place::kSlotPitch;
    // The remainder is tested as well because division rounds toward zero: a targetY one pixel
    // above the first slot would still give slot 0. The range test must come before slot indexes
    // slotTaken.
    if ((p.targetY - SlotY(0)) % place::kSlotPitch != 0 || slot < 0 || slot >= s.piecesLeft)
      return Fail(f, "piece %lld waits at targetY %lld with %lld pieces left", i, p.targetY,
                  s.piecesLeft);
    if (slotTaken[slot]) return Fail(f, "tray slot %lld holds two pieces (one is %lld)", slot, i);
    slotTaken[slot] = true;
    if (p.targetX != (slot % 2 == 0 ? kLeftX : kRightX))
      return Fail(f, "piece %lld in slot %lld has targetX %lld", i, slot, p.targetX);
  }
  // Together with the duplicate test this proves there are no gaps: with 3 pieces left, three
  // different slots below 3 can only be 0, 1 and 2.
  if (inTray != s.piecesLeft || notPlaced != s.piecesLeft)
    return Fail(f, "piecesLeft is %lld but %lld pieces are not placed", s.piecesLeft, notPlaced);
  return true;
}

// Must run before each frame, since AfterFrame judges the change against these copies.
void InvariantChecker::BeforeFrame(const GameState& s) {
  screen_ = s.screen;
  piecesLeft_ = s.piecesLeft;
  transitionFrame_ = s.transitionFrame;
  transitionAction_ = s.transitionAction;
}

bool InvariantChecker::AfterFrame(const GameState& s, const SoundLog& sounds, Failure& f) {
  if (!CheckState(s, f)) return false;
  // A log that overflowed is incomplete, so the sound counts below would mean nothing.
  if (sounds.overflow) return Fail(f, "more than %lld sound calls in one frame", SoundLog::kMax);
  for (int k = 0; k < sounds.count; ++k) {
    if (sounds.calls[k].index < 0 || sounds.calls[k].index >= media::kSoundCount)
      return Fail(f, "sound %lld is not in the bank", sounds.calls[k].index);
  }
  // Tests the screen the frame started on, so a frame that leaves the game is still held to these
  // rules.
  if (screen_ == kScreenGame) {
    if (s.thumbPos < place::kThumbTop || s.thumbPos > place::kThumbBottom)
      return Fail(f, "thumbPos is %lld after a game frame", s.thumbPos);
    if (s.thumbPosF != static_cast<double>(s.thumbPos))
      return Fail(f, "thumbPosF differs from thumbPos %lld after a game frame", s.thumbPos);
    // Multiplies before dividing to keep the fraction, then rounds; in the default rounding mode a
    // half goes to the even number, so 2.5 gives 2 and 3.5 gives 4. The range uses pieceCount, so
    // it does not shrink as pieces are placed.
    const auto offset = static_cast<std::int32_t>(std::nearbyint(
        static_cast<double>((s.thumbPos - place::kThumbTop) * (s.pieceCount * place::kSlotPitch)) /
        static_cast<double>(place::kTrayScrollDivisor)));
    if (s.trayOffset != offset)
      return Fail(f, "trayOffset is %lld for thumbPos %lld", s.trayOffset, s.thumbPos);
  }
  // The midpoint of a play transition deals a new game and starts the music.
  const bool newGame = transitionFrame_ == 10 && transitionAction_ == kActionNewGame;
  // Returns early because a deal may raise piecesLeft, say from 3 to 108, which the placement rule
  // below would reject.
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
    // A placement must play exactly one of these three sounds; silence fails just as two at once
    // do.
    const int placeSounds = sounds.PlayedCount(media::kSoundSnap) +
                            sounds.PlayedCount(media::kSoundHarp) +
                            sounds.PlayedCount(media::kSoundApplause);
    if (placeSounds != 1) return Fail(f, "a placement made %lld placing sounds", placeSounds);
    // Checked both ways: the last piece needs the applause, and an earlier piece must not get it.
    if ((s.piecesLeft == 0) != sounds.Played(media::kSoundApplause))
      return Fail(f, "the applause and the last piece disagree (%lld left)", s.piecesLeft);
  }
  return true;
}

}  // namespace tamsor::soak
