// frame_once.cpp: draws the heaviest game frame a few times to warm up, then exactly once more
// inside tamsor_heaviest_frame(), the function callgrind_frame.sh counts instructions in.
#include <cstdio>

#include "bench_world.h"

// Outside any namespace and never inlined, so callgrind's --toggle-collect can name it.
extern "C" __attribute__((noinline)) void tamsor_heaviest_frame(tamsor::bench::World* world) {
  world->Frame();
}

int main() {
  tamsor::bench::EnterBuildFolder();
  tamsor::bench::World world;
  world.SetUpHeaviest();
  for (int i = 0; i < 3; ++i) world.Frame();
  tamsor_heaviest_frame(&world);
  std::uint64_t sum = 0;
  for (std::uint32_t p : world.Back().pixels) sum = sum * 31 + p;
  std::printf("heaviest frame drawn, pixel checksum %016llx\n",
              static_cast<unsigned long long>(sum));
  return 0;
}
