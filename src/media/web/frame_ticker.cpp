// frame_ticker.cpp: frames due on the 60 Hz timeline.
#include "media/web/frame_ticker.h"

namespace tamsor::web {

int FrameTicker::FramesDue(std::int64_t nowMicros) {
  if (!started_ || nowMicros < start_) {
    // A new timeline (or a clock that went back): its first frame is due now.
    started_ = true;
    start_ = nowMicros;
    frames_ = 0;
  } else if (nowMicros - Due(frames_) > std::int64_t{kMaxCatchUp} * 1000000 / kFramesPerSecond) {
    // More behind than a short stall explains: no burst, a new timeline from now.
    start_ = nowMicros;
    frames_ = 0;
  }
  int due = 0;
  while (due < kMaxCatchUp && nowMicros + kEarlyMicros >= Due(frames_)) {
    ++frames_;
    ++due;
  }
  return due;
}

}  // namespace tamsor::web
