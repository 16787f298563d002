// sdl_clock.h: the desktop's one clock, the monotonic one: the frame pacer's deadlines and
// sleeps, and the seed of each shuffle.
#pragma once

#include <cstdint>

#include "media/display.h"

namespace tamsor::sdl {

// Now on the monotonic clock, in nanoseconds.
std::uint64_t MonotonicNanoseconds();
// Sleeps until the monotonic clock reads `deadline` (an absolute-time sleep of the OS: no
// spinning, no drift from sleeping for a computed length).
void SleepUntil(std::uint64_t deadline);

// The monotonic clock as the game's clock: the seed of each shuffle.
class SteadyClock : public media::Clock {
 public:
  std::uint64_t Now() override { return MonotonicNanoseconds(); }
};

}  // namespace tamsor::sdl
