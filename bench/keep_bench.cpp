// keep_bench.cpp: a frame never waits for the disk. Game frames with the unfinished game saved
// after every frame (taken in the frame, written by the keeper's thread: temporary file, fsync,
// rename) against the same frames saving nothing, both while every core is kept busy by
// spinning threads. Reports each one's worst and 99th-percentile frame time and, at the end,
// the worst frame's ratio against the peer in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_keeper.h"
#include "bench_world.h"
#include "media/headless/headless.h"
#include "shell/running_game.h"
#include "shell/snapshot.h"

namespace tamsor::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Quiet : media::ErrorReporter {
  void ShowError(const std::string& boxText) override { std::cerr << boxText << std::endl; }
};

// The real game in play on the headless platform: through the intro and the menu's play
// button, with sparks flying and the tray rocking.
struct Game {
  Game() {
    game.Start();
    display.Start();
    input.MoveTo(-10, -10);
    for (int i = 0; i < 300; ++i) game.RunFrame();
    input.MoveTo(500, 558);
    input.Press();
    for (int i = 0; i < 3; ++i) game.RunFrame();
    input.Release();
    input.MoveTo(300, 300);
    for (int i = 0; i < 60; ++i) game.RunFrame();
    if (!GameOn(game.State())) std::cerr << "keep_bench: no game on" << std::endl;
  }
  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  Quiet errors;
  RunningGame game{Platform{display, sound, input, clock}, errors};
};

// Spins on every core while it lives.
class Load {
 public:
  Load() {
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) {
      threads_.emplace_back([this] {
        std::uint64_t x = 1;
        while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005u + 1;
        sink_.fetch_add(x, std::memory_order_relaxed);
      });
    }
  }
  ~Load() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> sink_{0};
  std::vector<std::thread> threads_;
};

struct Worst {
  double worst = 0;
  double p99 = 0;
  double median = 0;
};
std::map<std::string, Worst>& Results() {
  static std::map<std::string, Worst> results;
  return results;
}

// Frames of a game in play, each followed by the keeper; `save` keeps after every frame.
void KeptFrames(benchmark::State& state, bool save) {
  const std::string name = save ? "ours" : "peer";
  const std::string folder =
      (std::filesystem::temp_directory_path() / "tamsor-keep-bench").string();
  std::filesystem::create_directories(folder);
  Game g;
  Quiet errors;
  std::ostringstream log;
  app::GameKeeper keeper(save ? folder + "/game.snapshot" : "", errors, log,
                         save ? Clock::duration::zero() : app::GameKeeper::kSaveEvery);
  const Load load;
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    g.game.RunFrame();
    keeper.AfterFrame(g.game, start);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  keeper.Close(g.game);
  std::sort(micros.begin(), micros.end());
  Worst w;
  w.worst = micros.back();
  w.p99 = micros[micros.size() * 99 / 100];
  w.median = micros[micros.size() / 2];
  Results()[name] = w;
  state.counters["worst_us"] = w.worst;
  state.counters["p99_us"] = w.p99;
  state.counters["median_us"] = w.median;
  state.counters["saves"] = static_cast<double>(keeper.Saves());
  state.counters["written"] = static_cast<double>(keeper.Written());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tamsor::bench

int main(int argc, char** argv) {
  using namespace tamsor::bench;
  EnterBuildFolder();
  constexpr int kFrames = 3000;  // 50 seconds of play at 60 frames a second
  benchmark::RegisterBenchmark("keep_frame/ours_save_every_frame",
                               [](benchmark::State& s) { KeptFrames(s, true); })
      ->Iterations(kFrames)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("keep_frame/peer_no_save",
                               [](benchmark::State& s) { KeptFrames(s, false); })
      ->Iterations(kFrames)
      ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& r = Results();
  const auto ours = r.find("ours");
  const auto peer = r.find("peer");
  if (ours == r.end() || peer == r.end()) return 0;
  std::printf(
      "\nworst frame under load: saving every frame %.0f us, saving nothing %.0f us, "
      "ratio %.2f\n99th percentile: %.0f us against %.0f us, ratio %.2f\n"
      "median: %.0f us against %.0f us\n",
      ours->second.worst, peer->second.worst, ours->second.worst / peer->second.worst,
      ours->second.p99, peer->second.p99, ours->second.p99 / peer->second.p99, ours->second.median,
      peer->second.median);
  return 0;
}
