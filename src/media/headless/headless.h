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
  // The display starts black at 800 x 600 when the window is first shown.
  void Start(int width = 800, int height = 600);
  media::Surface& BackSurface() override { return surface_; }
  void PresentFrame() override;
  bool Running() const override { return running_; }
  // A resize remakes the surface black at the new size.
  void Resize(int width, int height);
  int PresentCount() const { return presents_; }

 private:
  media::Surface surface_;
  bool running_ = false;
  int presents_ = 0;
};

// Records every call as "play N" or "stop N".
class RecordingSoundBank : public media::SoundBank {
 public:
  void PlaySound(int index) override { calls_.push_back("play " + std::to_string(index)); }
  void StopSound(int index) override { calls_.push_back("stop " + std::to_string(index)); }
  const std::vector<std::string>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }

 private:
  std::vector<std::string> calls_;
};

class ScriptedInput : public media::Input {
 public:
  void UpdateInput() override {
    up_ = focused_ && upHeld_;
    down_ = focused_ && downHeld_;
  }
  bool ScrollUp() const override { return up_; }
  bool ScrollDown() const override { return down_; }
  bool CursorPos(int& x, int& y) override {
    if (!cursorKnown_) return false;
    x = x_;
    y = y_;
    return true;
  }

  void MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
    cursorKnown_ = true;
  }
  void LoseCursor() { cursorKnown_ = false; }
  void HoldUp(bool on) { upHeld_ = on; }
  void HoldDown(bool on) { downHeld_ = on; }
  void SetFocus(bool focused) { focused_ = focused; }

 private:
  int x_ = 0;
  int y_ = 0;
  bool cursorKnown_ = true;
  bool upHeld_ = false;
  bool downHeld_ = false;
  bool focused_ = true;
  bool up_ = false;
  bool down_ = false;
};

class FixedClock : public media::Clock {
 public:
  std::uint64_t Now() override { return now_; }
  void Set(std::uint64_t now) { now_ = now; }

 private:
  std::uint64_t now_ = 0;
};

}  // namespace tamsor::headless
