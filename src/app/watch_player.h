// watch_player.h: a recording (a tamsor-sim script, as the recorder and the game's archive
// write it) played back into a RunningGame frame by frame, through the headless platform's
// scripted input and clock: the frames are the recorded session's own. No SDL here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/headless/headless.h"

namespace tamsor {
class RunningGame;
}

namespace tamsor::app {

class RecordingPlayer {
 public:
  // A recording larger than this is not read.
  static constexpr std::uintmax_t kMaxRecording = std::uintmax_t{64} << 20;

  // Reads and checks the whole recording at `path` and the snapshots it restores (bare names,
  // read from the recording's folder); throws media::GameError "PATH: reason" when it cannot
  // be played (missing, unreadable, too large, a bad line, a snapshot missing, no frame).
  explicit RecordingPlayer(const std::string& path);

  // What the game is to be made with.
  media::Input& Input() { return input_; }
  media::Clock& Clock() { return clock_; }

  // Applies the lines before the first frame (the snapshot the recording starts from is
  // restored here, before anything is shown); throws as Next does.
  void Begin(RunningGame& game);
  // Runs the recording's next frame (the lines before it first). Returns false, running
  // nothing, when the recording has ended (or the game closed). Throws media::GameError
  // "PATH: line N: reason" when a snapshot cannot be restored.
  bool Next(RunningGame& game);
  // Frames run so far, and in the whole recording.
  std::uint64_t FramesRun() const { return run_; }
  std::uint64_t TotalFrames() const { return total_; }

 private:
  // Applies lines until a frame is due; false at the recording's end.
  bool ApplyUntilFrame(RunningGame& game);

  std::string path_;
  std::string text_;
  std::size_t at_ = 0;  // the next line to apply
  int lineNo_ = 0;
  std::int64_t pending_ = 0;  // frames of the current `frames` line still to run
  std::uint64_t run_ = 0;
  std::uint64_t total_ = 0;
  std::map<std::string, std::vector<std::uint8_t>> snapshots_;
  headless::ScriptedInput input_;
  headless::FixedClock clock_;
};

}  // namespace tamsor::app
