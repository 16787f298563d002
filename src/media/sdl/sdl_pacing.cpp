// sdl_pacing.cpp: deciding whether presents wait for the blank, and the frame deadlines.
#include "media/sdl/sdl_pacing.h"

#include <algorithm>

namespace tamsor::sdl {

FramePacer::FramePacer(std::uint64_t ticksPerSecond, int refreshHz)
    : ticksPerSecond_(std::max<std::uint64_t>(1, ticksPerSecond)),
      // Displays that report no rate (Xvfb, the dummy driver) are taken as 60 Hz.
      period_(ticksPerSecond_ / static_cast<std::uint64_t>(refreshHz > 0 ? refreshHz : 60)) {
  if (period_ == 0) period_ = 1;
}

void FramePacer::RecordPresent(std::uint64_t ticks) {
  durations_[samples_++] = ticks;
  if (samples_ < kSamples) return;
  samples_ = 0;
  decided_ = true;
  std::array<std::uint64_t, kSamples> sorted = durations_;
  std::nth_element(sorted.begin(), sorted.begin() + kSamples / 2, sorted.end());
  selfPaced_ = sorted[kSamples / 2] < period_ / 2;
}

std::uint64_t FramePacer::NextDeadline(std::uint64_t now) {
  if (!haveDeadline_ || now > deadline_ + 2 * period_) {
    // First paced frame, or more than a period behind: the timeline starts again here.
    deadline_ = now;
    haveDeadline_ = true;
  } else {
    deadline_ += period_;
  }
  return deadline_;
}

}  // namespace tamsor::sdl
