// page_keeper.h: when the page keeps the unfinished game in the browser's storage.
//
// While a game is on, the page keeps its snapshot: as the game comes on, when a piece is
// placed, at least every ten seconds, and when the page is hidden or left. When the game stops
// being on in this page's run (the puzzle finished, or the menu button left it), the kept
// snapshot is removed: nothing is left to come back to. A page that starts without a game on
// (a new visit, `?fresh`, a snapshot refused) leaves the stored one alone until a game of its
// own replaces it. The page measures time and pushes it in; the keeper only decides.
#pragma once

#include <cstdint>

namespace tamsor::web {

// The page's script reads these numbers (web/tamsor.js).
enum class KeepAction { kNothing = 0, kSave = 1, kRemove = 2 };

class PageKeeper {
 public:
  // The longest a game on goes without a save, in milliseconds.
  static constexpr double kSaveEveryMs = 10000;

  // The page's game starts at `nowMs`: a restored game is on and was just read from storage,
  // so its next save is due in ten seconds; any other start has no game on.
  void Begin(bool gameOn, int piecesLeft, double nowMs);
  // What to do after a batch of frames, with the game as it is now. A save asked for counts
  // as done at `nowMs` (a storage that fails is not asked again at every frame).
  KeepAction AfterFrames(bool gameOn, int piecesLeft, double nowMs);
  // What to do as the page is hidden or left (`visibilitychange`, `pagehide`): the game on is
  // saved whatever the time since the last save.
  KeepAction Leaving(bool gameOn, double nowMs);

 private:
  bool wasOn_ = false;
  int piecesLeft_ = 0;
  double lastSaveMs_ = 0;
};

}  // namespace tamsor::web
