// recorder.h: a played session written down as a tamsor-sim script while it runs, so that
// `tamsor-sim FILE` replays it frame for frame.
//
// The script holds what the frame routine was given and nothing else: per frame only what
// changed in its input record (`move`, `press`, `release`, `key`, `focus`), the clock's value
// wherever a new game read it (`seed`), runs of frames as `frames N`, and `shot NAME` where the
// player saved a picture. The file is complete up to the last finished frame at every moment: a
// run's count is rewritten in place as it grows, so a crash loses nothing before it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "media/display.h"
#include "media/input.h"

namespace tamsor::session {

class Recorder {
 public:
  // Opens `path` for writing (an existing file is replaced). Throws GameError naming the file
  // when it cannot be opened.
  explicit Recorder(const std::string& path);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The frame that has just begun took `in`.
  void FrameInput(const media::FrameInput& in);
  // The game read the clock during the current frame.
  void ClockRead(std::uint64_t value);
  // The current frame has finished (also when it ended at an error).
  void FrameDone();
  // A picture named `name` was saved after the last finished frame.
  void Shot(const std::string& name);

 private:
  void Write(const std::string& text);
  void WriteRun();

  std::FILE* file_ = nullptr;
  std::string path_;
  // What the replay's input holds so far: its starting state, then every change written.
  media::FrameInput replayed_;
  std::vector<std::string> frameLines_;
  bool inFrame_ = false;
  // The run of frames without changes that ends the file, and where its line starts.
  std::int64_t run_ = 0;
  long runAt_ = -1;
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
