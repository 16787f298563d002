// sdl_pacing.h: frame pacing where presenting does not wait for the vertical blank.
//
// The game's speed is counted in frames, and on a real display each present waits for the
// vertical blank, so the game runs at the display's refresh rate. Some presents never wait
// (the dummy driver, a software framebuffer, a hidden window). The pacer keeps watching the
// presents, window after window of them; while they come back too quickly to have waited, it
// keeps the frame rate itself with a deadline one refresh period after the previous one. It
// never stops watching: presents slowed down by a busy machine at start-up must not leave the
// game unpaced (and running at two or three times its speed) once the machine calms down.
#pragma once

#include <array>
#include <cstdint>

namespace tamsor::sdl {

class FramePacer {
 public:
  // How many presents make one window of the decision.
  static constexpr int kSamples = 30;

  // `ticksPerSecond` is the counter's frequency; `refreshHz` the display's rate, where 0 (the
  // display does not say) counts as 60 Hz.
  FramePacer(std::uint64_t ticksPerSecond, int refreshHz);

  // The time one present took. A present that takes less than half a refresh period cannot
  // have waited for the blank; at the end of every window of samples the median decides
  // whether the pacer paces until the next window ends.
  void RecordPresent(std::uint64_t ticks);
  // True until the first window is full.
  bool Deciding() const { return !decided_; }
  bool SelfPaced() const { return selfPaced_; }

  // The moment the next present is due, given the counter now; each call moves the
  // deadline one period on. A present more than a period late starts a new timeline at
  // `now` instead of rushing to catch up.
  std::uint64_t NextDeadline(std::uint64_t now);
  // A present that waited for the blank came back at `now`: the timeline goes on from there,
  // so a frame that shows nothing (and so has no blank to wait for) is due one period later.
  void WaitedAt(std::uint64_t now) {
    deadline_ = now;
    haveDeadline_ = true;
  }

  std::uint64_t Period() const { return period_; }
  std::uint64_t TicksPerSecond() const { return ticksPerSecond_; }

 private:
  std::uint64_t ticksPerSecond_;
  std::uint64_t period_;
  std::array<std::uint64_t, kSamples> durations_{};
  int samples_ = 0;
  bool decided_ = false;
  bool selfPaced_ = false;
  std::uint64_t deadline_ = 0;
  bool haveDeadline_ = false;
};

}  // namespace tamsor::sdl
