// game_keeper.h: keeping an unfinished game for the next start. While a game is on, its
// snapshot is saved in the player's state folder when a piece is placed, at least every ten
// seconds and at closing; the next start opens on it. The game's end removes it.
//
// Snapshots are taken in the frame's thread (a few KB) and written by one writer thread of
// the keeper's own, which always writes the newest one waiting: a frame never waits for the
// disk, nor for the writer (a frame that finds the writer holding the lock hands its snapshot
// over at the next frame). No SDL here: the rules are tested on the headless platform.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "media/display.h"

namespace tamsor {
class RunningGame;
}

namespace tamsor::app {

// The kept game's file: $XDG_STATE_HOME/tamsor-game/game.snapshot, with ~/.local/state for an
// unset, empty or relative XDG_STATE_HOME; "" when neither that nor HOME gives an absolute
// folder (the game then keeps nothing). `getenv` stands in for the environment in tests.
std::string KeptGamePath(const char* (*getenv)(const char*));

class GameKeeper {
 public:
  using Clock = std::chrono::steady_clock;
  // The longest a game on goes unsaved: what a crash or a power cut can lose at most.
  static constexpr Clock::duration kSaveEvery = std::chrono::seconds(10);

  // Keeps the game in `path` ("" keeps nothing). A write that fails is told once through
  // `errors` as a frame error; what happens to an unusable snapshot goes to `log`.
  // `saveEvery` is kSaveEvery but for measurements.
  GameKeeper(std::string path, media::ErrorReporter& errors, std::ostream& log,
             Clock::duration saveEvery = kSaveEvery);
  GameKeeper(const GameKeeper&) = delete;
  GameKeeper& operator=(const GameKeeper&) = delete;
  // Finishes what is waiting to be written or removed.
  ~GameKeeper();

  // At start, after a start that worked and before the first frame: puts the kept game in
  // place of the starting one. Returns true when it did; false when there is none or it cannot
  // be used: then it is moved aside as PATH.bad (kept for a bug report), the reason goes to the
  // log and the game starts as always.
  bool Restore(RunningGame& game);
  // After every frame: saves when a game came on, a piece was placed or the last save is
  // `saveEvery` old; removes the file when the game ended (finished, or left through the
  // toolbar's menu button). Tells the first failed write.
  void AfterFrame(const RunningGame& game, Clock::time_point now);
  // At closing: while a game is on, its snapshot now is written before this returns; in any
  // case whatever was waiting is done. Nothing is kept after this.
  void Close(const RunningGame& game);

  // Waits until the writer has done everything given to it so far.
  void Flush();
  // Snapshots handed to the writer so far (the one at closing included).
  std::uint64_t Saves() const { return saves_; }
  // Snapshots the writer has written (a newer one given meanwhile replaces one not yet begun).
  std::uint64_t Written() const { return written_.load(); }
  const std::string& Path() const { return path_; }

 private:
  enum class Job { kNone, kWrite, kRemove };

  void Give(Job job, std::vector<std::uint8_t> bytes);
  void Hand(bool wait);
  void Save(const RunningGame& game, Clock::time_point now);
  void TellFailure(bool box);
  void Writer();
  std::string Do(Job job, const std::vector<std::uint8_t>& bytes);
  void Stop();

  const std::string path_;
  media::ErrorReporter& errors_;
  std::ostream& log_;
  const Clock::duration saveEvery_;

  // The frame's side.
  bool wasOn_ = false;
  std::int32_t piecesLeft_ = 0;
  Clock::time_point lastSave_{};
  std::uint64_t saves_ = 0;
  bool told_ = false;
  bool stopped_ = false;
  // A job not yet handed to the writer.
  Job held_ = Job::kNone;
  std::vector<std::uint8_t> heldBytes_;

  // Shared with the writer, under mutex_: held only to hand over a job or a failure.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  Job pending_ = Job::kNone;
  std::vector<std::uint8_t> pendingBytes_;
  // The last buffer written, given back to be freed by the frame's thread.
  std::vector<std::uint8_t> spent_;
  bool busy_ = false;
  bool stop_ = false;
  std::string failure_;
  std::atomic<bool> failed_{false};
  std::atomic<std::uint64_t> written_{0};

  std::thread writer_;  // last: it starts once the rest is made
};

}  // namespace tamsor::app
