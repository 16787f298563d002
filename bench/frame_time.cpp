// frame_time.cpp: the heaviest game frame timed by the program's own clock, built both natively
// and for the browser (web/CMakeLists.txt), so bench/web_bench.sh can set the page's frame
// beside the desktop's in one run. Prints one JSON line: the median microseconds a frame over
// several rounds, and a checksum of the frame's pixels (both builds must draw the same frame).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_world.h"

int main() {
  using Clock = std::chrono::steady_clock;
  tamsor::bench::EnterBuildFolder();
  tamsor::bench::World world;
  world.SetUpHeaviest();
  for (int i = 0; i < 30; ++i) world.Frame();  // warm up: turn maps, caches, the JIT
  constexpr int kRounds = 15;
  constexpr int kFrames = 100;
  std::vector<double> micros;
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kFrames; ++i) world.Frame();
    const std::chrono::duration<double, std::micro> took = Clock::now() - start;
    micros.push_back(took.count() / kFrames);
  }
  std::sort(micros.begin(), micros.end());
  std::uint64_t sum = 0;
  for (std::uint32_t p : world.Back().pixels) sum = sum * 31 + p;
  std::printf("{\"frameMicros\":%.1f,\"fastest\":%.1f,\"slowest\":%.1f,\"checksum\":\"%016llx\"}\n",
              micros[kRounds / 2], micros.front(), micros.back(),
              static_cast<unsigned long long>(sum));
  return 0;
}
