// recorder.h: a played session written down as a tamsor-sim script while it runs, so that
// `tamsor-sim FILE` replays it frame for frame.
//
// The script holds what the frame routine was given and nothing else: per frame only what
// changed in its input record (`move`, `press`, `release`, `key`, `focus`), the clock's value
// wherever a new game read it (`seed`), runs of frames as `frames N`, and `shot NAME` where the
// player saved a picture. Every line is written whole, through session/script.h's formatter.
//
// To a regular file the recording is complete up to the last finished frame at every moment: a
// run's count is rewritten in place as it grows, so a crash loses nothing before it. To a pipe
// (which cannot be rewritten) a run is written when it ends and when the recording closes.
//
// Every write is checked. The first that fails stops the recording: what was written stays a
// valid script of whole lines up to a finished frame (a cut line is taken back where the file
// allows it), and the reason is told once through the stop callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/display.h"
#include "media/input.h"

namespace tamsor::session {

class Recorder {
 public:
  // Told once, with a message for the player, when a write failed and the recording stopped.
  using StopReport = std::function<void(const std::string& message)>;

  // Opens `path` for writing (an existing file is replaced) and writes the first line. Throws
  // GameError naming the file when it cannot be opened or written.
  explicit Recorder(const std::string& path);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Finishes the current frame, writes what is pending and closes the file; the destructor
  // does it when not done before (a failure then is still told to the stop callback).
  void Close();

  void OnStop(StopReport report) { onStop_ = std::move(report); }
  // True once a write failed; nothing more is written.
  bool Stopped() const { return fd_ < 0; }
  // False for a pipe or another output that cannot be rewritten in place.
  bool Seekable() const { return seekable_; }

  // The recording begins from the snapshot file `name` (a bare name, beside the recording)
  // instead of the game's start: its `restore` line. Only before the first frame.
  void StartFrom(const std::string& name);
  // The frame that has just begun took `in`.
  void FrameStarted(const media::FrameInput& in);
  // The game read the clock during the current frame.
  void ClockRead(std::uint64_t value);
  // The current frame has finished (also when it ended at an error).
  void FrameDone();
  // A picture named `name` was saved after the last finished frame.
  void Shot(const std::string& name);

 private:
  // Append writes whole lines after the last; Put also stops the recording when that fails.
  bool Append(const std::string& text);
  bool Put(const std::string& text);
  bool WriteRun();
  void WriteEndedRun();
  void Stop(int error);

  int fd_ = -1;
  bool seekable_ = false;
  std::string path_;
  StopReport onStop_;
  // Bytes of whole lines in the file: where the next line starts.
  std::int64_t end_ = 0;
  // Frames finished; the recording holds all of them while it runs.
  std::uint64_t framesDone_ = 0;
  // What the replay's input holds so far: its starting state, then every change written.
  media::FrameInput replayed_;
  std::vector<std::string> frameLines_;
  bool inFrame_ = false;
  // The run of frames without changes that ends the recording. In a regular file its line is
  // the last one and starts at runAt_ (-1: not written yet); `runLine_` is that line.
  std::int64_t run_ = 0;
  std::int64_t runAt_ = -1;
  std::string runLine_;
};

// The platform's input, with every record written down as the frame takes it.
class RecordingInput : public media::Input {
 public:
  RecordingInput(media::Input& inner, Recorder& recorder) : inner_(inner), recorder_(recorder) {}
  media::FrameInput TakeFrameInput() override;

 private:
  media::Input& inner_;
  Recorder& recorder_;
};

// The platform's clock, with every reading written down as a seed.
class RecordingClock : public media::Clock {
 public:
  RecordingClock(media::Clock& inner, Recorder& recorder) : inner_(inner), recorder_(recorder) {}
  std::uint64_t Now() override;

 private:
  media::Clock& inner_;
  Recorder& recorder_;
};

}  // namespace tamsor::session
