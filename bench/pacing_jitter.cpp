// pacing_jitter.cpp: the frame pacer's absolute-time sleep against the wait it replaced
// (SDL_Delay to 1.5 ms before the deadline, then a spin on the performance counter), in one
// run: how late each frame's wake-up comes after its deadline, the spread of the frame times,
// and the CPU each costs. Blocks of frames alternate between the two so that the machine's
// load falls on both alike. A frame's own work is stood in for by 1 ms of computing.
// Usage: tamsor_pacing_jitter [BLOCKS [FRAMES_PER_BLOCK]]
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "media/sdl/sdl_clock.h"
#include "media/sdl/sdl_display.h"
#include "media/sdl/sdl_pacing.h"

namespace {

using tamsor::sdl::FramePacer;
using tamsor::sdl::MonotonicNanoseconds;
using tamsor::sdl::SleepUntil;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

volatile std::uint64_t sink = 0;
void Work(std::uint64_t nanoseconds) {
  const std::uint64_t until = MonotonicNanoseconds() + nanoseconds;
  while (MonotonicNanoseconds() < until) sink = sink + 1;
}

// The wait before: on SDL's counter, sleep to 1.5 ms before the deadline, then spin.
void OldWait(FramePacer& pacer) {
  const std::uint64_t freq = pacer.TicksPerSecond();
  const std::uint64_t deadline = pacer.NextDeadline(SDL_GetPerformanceCounter());
  const std::uint64_t margin = freq * 3 / 2000;
  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (deadline > now + margin) {
    const std::uint64_t ms = (deadline - now - margin) * 1000 / freq;
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
  }
  while (SDL_GetPerformanceCounter() < deadline) {
  }
}

struct Stats {
  std::vector<double> intervalMs;  // wake-up to wake-up
  double cpu = 0;
  double wall = 0;
};

void Report(const char* name, const Stats& s) {
  const double period = 1000.0 / 60;
  std::vector<double> off;
  double mean = 0;
  for (double x : s.intervalMs) {
    mean += x;
    off.push_back(std::fabs(x - period) * 1000);
  }
  mean /= s.intervalMs.size();
  double var = 0;
  for (double x : s.intervalMs) var += (x - mean) * (x - mean);
  std::sort(off.begin(), off.end());
  auto at = [&](double p) {
    return off[std::min(off.size() - 1, static_cast<std::size_t>(p * off.size()))];
  };
  std::printf("| %s | %.3f | %.3f | %.0f | %.0f | %.0f | %.1f %% |\n", name, mean,
              std::sqrt(var / s.intervalMs.size()), at(0.5), at(0.99), off.back(),
              100.0 * s.cpu / s.wall);
}

}  // namespace

int main(int argc, char** argv) {
  const int blocks = argc > 1 ? std::atoi(argv[1]) : 6;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 120;
  SDL_Init(0);
  Stats stats[2];
  for (int b = 0; b < 2 * blocks; ++b) {
    const int which = b % 2;  // 0: the absolute sleep, 1: the old wait
    Stats& s = stats[which];
    FramePacer pacer(which == 0 ? 1000000000u : SDL_GetPerformanceFrequency(), 60);
    const double cpu0 = CpuSeconds();
    const std::uint64_t wall0 = MonotonicNanoseconds();
    std::uint64_t last = 0;
    for (int f = 0; f < frames; ++f) {
      Work(1000000);
      if (which == 0) {
        SleepUntil(pacer.NextDeadline(MonotonicNanoseconds()));
      } else {
        OldWait(pacer);
      }
      const std::uint64_t woke = MonotonicNanoseconds();
      if (f > 0) s.intervalMs.push_back((woke - last) / 1e6);
      last = woke;
    }
    s.cpu += CpuSeconds() - cpu0;
    s.wall += (MonotonicNanoseconds() - wall0) / 1e9;
  }
  std::printf(
      "| wait | mean frame (ms) | SD (ms) | off the period, median (us) | p99 (us) | max (us) | "
      "CPU of a core |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  Report("clock_nanosleep to the deadline (now)", stats[0]);
  Report("SDL_Delay + spin (before)", stats[1]);
  std::printf(
      "(a frame's own work stood in by 1 ms of computing; %d blocks of %d frames each, "
      "alternating)\n",
      blocks, frames);
  SDL_Quit();
  return 0;
}
