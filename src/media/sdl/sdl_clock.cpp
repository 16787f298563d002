// sdl_clock.cpp: the monotonic clock and the sleep until a moment on it.
#include "media/sdl/sdl_clock.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace tamsor::sdl {

std::uint64_t MonotonicNanoseconds() {
  // steady_clock is CLOCK_MONOTONIC, the clock SleepUntil sleeps on.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void SleepUntil(std::uint64_t deadline) {
#if defined(__linux__)
  timespec at{};
  at.tv_sec = static_cast<time_t>(deadline / 1000000000u);
  at.tv_nsec = static_cast<long>(deadline % 1000000000u);
  // A signal ends the sleep early; sleep on to the same moment.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
#else
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::nanoseconds(deadline))));
#endif
}

}  // namespace tamsor::sdl
