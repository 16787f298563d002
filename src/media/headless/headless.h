// headless.h: the platform without a window: an in-memory back surface, a record of the
// sound calls, scripted pointer, keys and focus, and a clock the test sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/display.h"
#include "media/input.h"
#include "media/sound.h"

namespace tamsor::headless {

class HeadlessDisplay : public media::Display {
 public:
  // The display starts black, the game's screen size unless a test asks for another, when
  // the window is first shown.
  void Start(int width = media::kScreenWidth, int height = media::kScreenHeight);
  media::Surface& BackSurface() override { return surface_; }
  bool Running() const override { return running_; }
  int PresentCount() const { return presents_; }

 protected:
  void Present() override;

 private:
  media::Surface surface_;
  bool running_ = false;
  int presents_ = 0;
};

// Records every call as "play N" or "stop N".
class RecordingSoundBank : public media::SoundBank {
 public:
  void PlaySound(int index) override { calls_.push_back(PlayCall(index)); }
  void StopSound(int index) override { calls_.push_back(StopCall(index)); }
  static std::string PlayCall(int index) { return "play " + std::to_string(index); }
  static std::string StopCall(int index) { return "stop " + std::to_string(index); }
  const std::vector<std::string>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }

 private:
  std::vector<std::string> calls_;
};

// Input set by a test or a script between frames, and handed to the next frame as one record.
class ScriptedInput : public media::Input {
 public:
  media::FrameInput TakeFrameInput() override {
    media::FrameInput in = pending_;
    pending_.ClearEdges();
    return in;
  }

  void MoveTo(int x, int y) {
    pending_.cursorX = x;
    pending_.cursorY = y;
    pending_.cursorKnown = true;
  }
  void LoseCursor() { pending_.cursorKnown = false; }
  void Press() { pending_.AddPress(); }
  void Release() { pending_.AddRelease(); }
  void HoldUp(bool on) { pending_.scrollUp = on; }
  void HoldDown(bool on) { pending_.scrollDown = on; }
  void SetFocus(bool focused) { pending_.focused = focused; }

 private:
  media::FrameInput pending_ = StartingInput();

  static media::FrameInput StartingInput() {
    media::FrameInput in;
    in.cursorKnown = true;
    return in;
  }
};

class FixedClock : public media::Clock {
 public:
  std::uint64_t Now() override { return now_; }
  void Set(std::uint64_t now) { now_ = now; }

 private:
  std::uint64_t now_ = 0;
};

}  // namespace tamsor::headless
