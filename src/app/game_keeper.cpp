// game_keeper.cpp: when the unfinished game is saved, restored and removed; the writer thread.
#include "app/game_keeper.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <utility>

#include "media/game_error.h"
#include "session/snapshot_file.h"
#include "shell/running_game.h"
#include "shell/snapshot.h"

namespace tamsor::app {

namespace {

std::string AbsoluteEnv(const char* (*getenv)(const char*), const char* name) {
  const char* value = getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

std::string KeptGamePath(const char* (*getenv)(const char*)) {
  std::string base = AbsoluteEnv(getenv, "XDG_STATE_HOME");
  if (base.empty()) {
    const std::string home = AbsoluteEnv(getenv, "HOME");
    if (home.empty()) return {};
    base = home + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/tamsor-game/game.snapshot";
}

GameKeeper::GameKeeper(std::string path, media::ErrorReporter& errors, std::ostream& log,
                       Clock::duration saveEvery)
    : path_(std::move(path)), errors_(errors), log_(log), saveEvery_(saveEvery), writer_([this] {
        Writer();
      }) {}

GameKeeper::~GameKeeper() { Stop(); }

bool GameKeeper::Restore(RunningGame& game) {
  if (path_.empty()) return false;
  struct stat st {};
  // No file: nothing was kept (the last game ended, or none was ever played).
  if (lstat(path_.c_str(), &st) != 0 && errno == ENOENT) return false;
  std::string failure;
  try {
    const std::vector<std::uint8_t> bytes = session::ReadSnapshotFile(path_);
    const std::vector<std::uint8_t> starting = TakeSnapshot(game);
    try {
      RestoreSnapshot(game, bytes);
    } catch (const media::GameError& e) {
      throw media::GameError(path_ + ": " + e.what());
    }
    if (!GameOn(game.State())) {
      // Only a game in play is ever kept; anything else is put back as it was.
      RestoreSnapshot(game, starting);
      throw media::GameError(path_ + ": it holds no game in play");
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure.empty()) {
    wasOn_ = true;
    piecesLeft_ = game.State().piecesLeft;
    // The file holds this very state: the ten seconds count from the first frame.
    lastSave_ = Clock::time_point{};
    return true;
  }
  const std::string aside = path_ + ".bad";
  log_ << failure << std::endl;
  if (std::rename(path_.c_str(), aside.c_str()) == 0) {
    log_ << "The kept game was moved aside as " << aside << "; the game starts anew." << std::endl;
  } else {
    log_ << "The kept game cannot be moved aside as " << aside << ": " << std::strerror(errno)
         << "; the game starts anew." << std::endl;
  }
  return false;
}

void GameKeeper::AfterFrame(const RunningGame& game, Clock::time_point now) {
  if (path_.empty() || stopped_) return;
  const GameState& s = game.State();
  const bool on = GameOn(s);
  if (on) {
    if (wasOn_ && lastSave_ == Clock::time_point{}) lastSave_ = now;
    const bool cameOn = !wasOn_;
    const bool placed = wasOn_ && s.piecesLeft < piecesLeft_;
    if (cameOn || placed || now - lastSave_ >= saveEvery_) Save(game, now);
    piecesLeft_ = s.piecesLeft;
  } else if (wasOn_) {
    // Finished, or abandoned through the menu button: nothing to come back to.
    Give(Job::kRemove, {});
  }
  wasOn_ = on;
  Hand(false);
  TellFailure(true);
}

void GameKeeper::Save(const RunningGame& game, Clock::time_point now) {
  Give(Job::kWrite, TakeSnapshot(game));
  lastSave_ = now;
  ++saves_;
}

void GameKeeper::Close(const RunningGame& game) {
  if (!path_.empty() && !stopped_ && GameOn(game.State())) {
    Give(Job::kWrite, TakeSnapshot(game));
    ++saves_;
  }
  // Stopping hands over whatever is held and waits for the writer to finish it.
  Stop();
}

void GameKeeper::Give(Job job, std::vector<std::uint8_t> bytes) {
  // The newest job replaces one still held back.
  held_ = job;
  heldBytes_ = std::move(bytes);
}

void GameKeeper::Hand(bool wait) {
  if (held_ == Job::kNone) return;
  std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
  // A frame never waits for the writer: while the writer holds the lock (it may be off its core
  // for a while on a busy machine), the job stays held for the next frame.
  if (wait) {
    lock.lock();
  } else if (!lock.try_lock()) {
    return;
  }
  pending_ = held_;
  // The job that was waiting, if any, is replaced unwritten; it and the buffer the writer
  // gave back are freed here, outside the lock.
  pendingBytes_.swap(heldBytes_);
  std::vector<std::uint8_t> spent;
  spent.swap(spent_);
  held_ = Job::kNone;
  lock.unlock();
  heldBytes_ = {};
  wake_.notify_one();
}

void GameKeeper::Flush() {
  Hand(true);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return pending_ == Job::kNone && !busy_; });
}

void GameKeeper::TellFailure(bool box) {
  if (told_ || !failed_.load()) return;
  std::string failure;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    failure = failure_;
  }
  told_ = true;
  const std::string message = "The game cannot be kept for the next start: " + failure;
  if (box) {
    // Boxed once and written to stderr by the reporter; the game goes on.
    errors_.ShowFrameError(media::BoxText(message));
  } else {
    log_ << media::BoxText(message) << std::endl;
  }
}

void GameKeeper::Stop() {
  if (stopped_) return;
  stopped_ = true;
  Hand(true);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  writer_.join();
  // Closing: the window is going, so a failure of the last writes is only written out.
  TellFailure(false);
}

void GameKeeper::Writer() {
  // Background work: woken by a frame, the writer must not take the frame's core from it
  // (SCHED_BATCH is not favoured at wake-up), and it yields to the game on a busy machine.
  // Where either is refused the writer simply runs as it is.
  sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  for (;;) {
    Job job = Job::kNone;
    std::vector<std::uint8_t> bytes;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || pending_ != Job::kNone; });
      if (pending_ == Job::kNone) return;  // stopping, and nothing left to do
      job = pending_;
      pending_ = Job::kNone;
      bytes.swap(pendingBytes_);
      busy_ = true;
    }
    const std::string failure = Do(job, bytes);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      busy_ = false;
      // The buffer goes back to the frame's thread, which made it, to be freed there: freeing
      // it here takes the allocator's lock of that thread's arena, and a writer put off its
      // core while holding it would stall the frame's next allocation.
      spent_.swap(bytes);
      if (!failure.empty() && failure_.empty()) {
        failure_ = failure;
        failed_ = true;
      }
    }
    done_.notify_all();
  }
}

std::string GameKeeper::Do(Job job, const std::vector<std::uint8_t>& bytes) {
  if (job == Job::kRemove) {
    if (std::remove(path_.c_str()) != 0 && errno != ENOENT) {
      return path_ + ": cannot remove it: " + std::strerror(errno);
    }
    return {};
  }
  try {
    // The state folder is made on the first save (the folder's own failure is the write's).
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
    session::WriteSnapshotFile(path_, bytes);
    ++written_;
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace tamsor::app
