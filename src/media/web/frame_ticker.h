// frame_ticker.h: the game's own 60 frames a second on a page, whatever the display's refresh.
//
// The browser calls back once per display refresh (60, 120, 144 Hz or anything else) with the
// time. The ticker keeps a timeline of frames due every 1/60 s and answers how many are due at
// each callback: 0 or 1 while the page keeps up, a few after a short stall, never a burst. When
// the timeline falls further behind than that (a hidden tab, a long stall) it starts a new one
// at the moment it notices, as the desktop does when a present comes back more than a refresh
// late. Time counts in whole microseconds, the timeline's steps in exact sixtieths of a second.
#pragma once

#include <cstdint>

namespace tamsor::web {

class FrameTicker {
 public:
  static constexpr std::int64_t kFramesPerSecond = 60;
  // Frames one callback may run to catch up after a short stall.
  static constexpr int kMaxCatchUp = 4;
  // A callback this close before a frame's moment runs it already: callbacks at the display's
  // refresh jitter by a fraction of a millisecond around the 60 Hz moments, and a 60 Hz
  // display must give one frame every callback, not none and then two. Far below a 240 Hz
  // refresh period (4.2 ms), so a fast display never runs an extra frame.
  static constexpr std::int64_t kEarlyMicros = 2000;

  // How many frames are due at `nowMicros`; they are counted as run. The first call starts the
  // timeline with one frame due.
  int FramesDue(std::int64_t nowMicros);
  // Starts a new timeline at the next call (the page was hidden and is back).
  void Restart() { started_ = false; }

 private:
  // The moment frame k of the current timeline is due.
  std::int64_t Due(std::int64_t k) const { return start_ + k * 1000000 / kFramesPerSecond; }

  bool started_ = false;
  std::int64_t start_ = 0;
  std::int64_t frames_ = 0;  // frames run on the current timeline
};

}  // namespace tamsor::web
