// game_archive.h: every game played is recorded in the player's state folder, so it can be
// watched again (`tamsor --watch`). A game runs from a new game's start, or from a kept game
// resumed at start-up, to its end: finished, left through the toolbar's menu button, or the
// window closed. Its recording is a tamsor-sim script, recording-NNNNNN.script, that begins
// with `restore recording-NNNNNN.snapshot` (the game as it stood when the recording began,
// kept beside it); recording-NNNNNN.result says how the game ended once it has.
//
// The folder keeps the newest kNewestKept games and, for each picture, the fastest finished
// game recorded from its start (a resumed game's recording lacks its beginning, so it cannot
// be timed); the rest are deleted at each game's end.
//
// The recording is written by the session recorder, as --record writes: the frame's thread
// never waits on the disk for more than it does there. No SDL here.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "media/display.h"
#include "media/input.h"
#include "session/recorder.h"

namespace tamsor {
class RunningGame;
}

namespace tamsor::app {

// What the folder knows of one recorded game.
struct ArchivedGame {
  std::uint64_t number = 0;  // NNNNNN: a later game has a larger number
  bool finished = false;     // the puzzle was finished
  bool whole = false;        // recorded from the new game's start (not from a resume)
  std::uint64_t frames = 0;  // frames recorded
  std::string picture;       // which picture: the puzzle chosen and the lists' fingerprint
};

inline constexpr std::size_t kNewestKept = 20;

// The numbers of the games to delete: all but the `newest` latest and, for each picture, the
// finished whole game with the fewest frames (the earlier of equals).
std::vector<std::uint64_t> GamesToDelete(const std::vector<ArchivedGame>& games,
                                         std::size_t newest = kNewestKept);

// The recordings' folder: the kept game's (see KeptGamePath); "" when there is none.
std::string ArchiveFolder(const char* (*getenv)(const char*));
// The games recorded in `folder`, in no order; a game without a readable result file counts as
// unfinished.
std::vector<ArchivedGame> ListArchive(const std::string& folder);
// The file names of game `number`'s recording, its snapshot and its result.
std::string RecordingName(std::uint64_t number);
std::string SnapshotName(std::uint64_t number);
std::string ResultName(std::uint64_t number);
// The script of the latest finished game in `folder`; "" when there is none.
std::string LastFinishedRecording(const std::string& folder);

class GameArchive {
 public:
  // Records into `folder` ("" records nothing). What cannot be written is said once to `log`,
  // and the game goes on unrecorded.
  GameArchive(std::string folder, std::ostream& log);
  GameArchive(const GameArchive&) = delete;
  GameArchive& operator=(const GameArchive&) = delete;

  // Before the first frame: a game already on (resumed) is recorded from here.
  void Started(const RunningGame& game);
  // What the frame that has begun took and the clock readings it made.
  void FrameStarted(const media::FrameInput& in);
  void ClockRead(std::uint64_t value);
  // After every frame: begins a recording when a game came on, ends it when the game ended.
  void AfterFrame(const RunningGame& game);
  // At closing: the game on is recorded as ended unfinished.
  void Close(const RunningGame& game);

  // The number of the game being recorded, if one is.
  std::optional<std::uint64_t> Recording() const {
    return recorder_ ? std::optional<std::uint64_t>(number_) : std::nullopt;
  }
  // The longest the frame's thread spent beginning or ending a recording, in microseconds.
  std::int64_t LongestStepMicros() const { return longestStep_; }

 private:
  void Begin(const RunningGame& game, bool whole);
  void End(const RunningGame& game, bool closing);
  void Prune();
  void Tell(const std::string& message);

  const std::string folder_;
  std::ostream& log_;
  std::optional<session::Recorder> recorder_;
  std::uint64_t number_ = 0;
  bool whole_ = false;
  std::uint64_t frames_ = 0;
  bool wasOn_ = false;
  bool told_ = false;
  std::int64_t longestStep_ = 0;
};

// The platform's input and clock, with every record and reading given to the archive.
class ArchiveInput : public media::Input {
 public:
  ArchiveInput(media::Input& inner, GameArchive& archive) : inner_(inner), archive_(archive) {}
  media::FrameInput TakeFrameInput() override;

 private:
  media::Input& inner_;
  GameArchive& archive_;
};

class ArchiveClock : public media::Clock {
 public:
  ArchiveClock(media::Clock& inner, GameArchive& archive) : inner_(inner), archive_(archive) {}
  std::uint64_t Now() override;

 private:
  media::Clock& inner_;
  GameArchive& archive_;
};

}  // namespace tamsor::app
