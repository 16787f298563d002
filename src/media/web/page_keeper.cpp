// page_keeper.cpp: when the page keeps the unfinished game (see page_keeper.h).
#include "media/web/page_keeper.h"

namespace tamsor::web {

void PageKeeper::Begin(bool gameOn, int piecesLeft, double nowMs) {
  wasOn_ = gameOn;
  piecesLeft_ = piecesLeft;
  lastSaveMs_ = nowMs;
}

KeepAction PageKeeper::AfterFrames(bool gameOn, int piecesLeft, double nowMs) {
  const bool cameOn = gameOn && !wasOn_;
  const bool wentOff = !gameOn && wasOn_;
  // Fewer pieces left is a placement; a new game's full tray is not.
  const bool placed = piecesLeft < piecesLeft_;
  wasOn_ = gameOn;
  piecesLeft_ = piecesLeft;
  if (wentOff) return KeepAction::kRemove;
  if (!gameOn) return KeepAction::kNothing;
  // A clock that went back (the page's own never does) restarts the wait instead of stopping it.
  if (nowMs < lastSaveMs_) lastSaveMs_ = nowMs;
  if (!cameOn && !placed && nowMs - lastSaveMs_ < kSaveEveryMs) return KeepAction::kNothing;
  lastSaveMs_ = nowMs;
  return KeepAction::kSave;
}

KeepAction PageKeeper::Leaving(bool gameOn, double nowMs) {
  if (!gameOn) return KeepAction::kNothing;
  lastSaveMs_ = nowMs;
  return KeepAction::kSave;
}

}  // namespace tamsor::web
