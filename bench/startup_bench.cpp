// startup_bench.cpp: start-up costs: the four image lists, the nine recordings into SDL_mixer
// on the dummy audio driver, and everything up to the first frame drawn.
#include <cstdio>
#include <memory>
#include <string>

#include "bench_registry.h"
#include "bench_world.h"
#include "media/dxg.h"
#include "media/sdl/sdl_sound.h"

namespace tamsor::bench {

namespace {

void LoadFourLists() {
  media::ImageList lists[4];
  media::LoadImageList(lists[0], "./data/layout.dxg");
  media::LoadImageList(lists[1], "./data/puzzle0.dxg");
  media::LoadImageList(lists[2], "./data/puzzle1.dxg");
  media::LoadImageList(lists[3], "./data/Particles.dxg");
  // The display's start prepares them for drawing.
  for (media::ImageList& list : lists) list.Prepare(true);
  benchmark::DoNotOptimize(lists);
}

// Times `start` once per iteration; what it leaves behind is torn down off the clock (closing
// the audio device waits for the mixer's thread, which is no part of starting).
template <typename Start>
void RegisterStart(const std::string& job, Start start) {
  const std::string name = job + "/ours";
  benchmark::RegisterBenchmark(name.c_str(), [start](benchmark::State& state) {
    for (auto _ : state) {
      auto started = start();
      benchmark::DoNotOptimize(started.get());
      state.PauseTiming();
      started.reset();
      state.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond);
}

// Everything the game has set up by its first frame.
struct Started {
  Started() : form(Platform{display, bank, input, clock}) {}
  sdl::SdlSoundBank bank;
  headless::HeadlessDisplay display;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  TForm1 form;
};

}  // namespace

void RegisterStartupBenchmarks() {
  {
    sdl::SdlSoundBank probe;
    if (!probe.Ready())
      std::fprintf(stderr, "bench: the sound bank did not open on the dummy driver\n");
  }
  Register("Startup_ImageLists", "ours", [] { LoadFourLists(); });
  RegisterStart("Startup_Recordings", [] { return std::make_unique<sdl::SdlSoundBank>(); });
  // The form's creation with its components (the sound bank opens the device and loads the
  // nine recordings), FormCreate, the display's first showing and the first frame.
  RegisterStart("Startup_ToFirstFrame", [] {
    auto s = std::make_unique<Started>();
    s->form.FormCreate();
    s->display.Start();
    s->form.Timer1Timer();
    return s;
  });
}

}  // namespace tamsor::bench
