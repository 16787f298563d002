// keep_bench.cpp: a frame never waits for the disk. Game frames with the unfinished game saved
// after every frame (taken in the frame, written by the keeper's thread: temporary file, fsync,
// rename) against the same frames saving nothing and against frames that write the snapshot
// themselves, all while every core is kept busy by spinning threads. Reports each one's worst
// and 99th-percentile frame time and the worst time a frame spent saving, and the ratios
// against the peers in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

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
#include "bench_args.h"
#include "bench_world.h"
#include "media/headless/headless.h"
#include "session/snapshot_file.h"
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
    // Worked out once at start by the game (the first snapshot would otherwise do it).
    const Clock::time_point start = Clock::now();
    game.Form().Fingerprint();
    fingerprintMicros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  Quiet errors;
  double fingerprintMicros = 0;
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

enum class Saving { kKeeper, kNothing, kInTheFrame };

// The worst and the 99th-percentile frame of every repetition of a variant, and the worst
// time the frame spent saving.
struct Figures {
  std::vector<double> worst;
  std::vector<double> p99;
  std::vector<double> saving;
  std::vector<double> fingerprint;  // the lists' fingerprint, worked out once at start
  long waits = 0;                   // the saving step's voluntary context switches
  long preempted = 0;               // and its involuntary ones
};
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> results;
  return results;
}

// Frames of a game in play. kKeeper: the keeper after every frame, saving every time (the
// writer thread writes the newest); kNothing: the same frames, the keeper keeping nothing;
// kInTheFrame: the snapshot written synchronously at the end of every frame (what the keeper
// saves the frame from).
void KeptFrames(benchmark::State& state, Saving saving, const std::string& name) {
  const std::string folder =
      (std::filesystem::temp_directory_path() / "tamsor-keep-bench").string();
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/game.snapshot";
  Game g;
  Quiet errors;
  std::ostringstream log;
  app::GameKeeper keeper(
      saving == Saving::kKeeper ? path : "", errors, log,
      saving == Saving::kKeeper ? Clock::duration::zero() : app::GameKeeper::kSaveEvery);
  const Load load;
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  double savingWorst = 0;
  long waits = 0;
  long preempted = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    g.game.RunFrame();
    const Clock::time_point ran = Clock::now();
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    keeper.AfterFrame(g.game, start);
    if (saving == Saving::kInTheFrame) session::WriteSnapshotFile(path, TakeSnapshot(g.game));
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    const Clock::time_point end = Clock::now();
    // A voluntary switch is the thread giving up its core to wait (a lock, the disk); an
    // involuntary one is the load taking the core from it.
    waits += after.ru_nvcsw - before.ru_nvcsw;
    preempted += after.ru_nivcsw - before.ru_nivcsw;
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    savingWorst =
        std::max(savingWorst, std::chrono::duration<double, std::micro>(end - ran).count());
  }
  state.counters["written"] = static_cast<double>(keeper.Written());
  keeper.Close(g.game);
  std::sort(micros.begin(), micros.end());
  Figures& f = Results()[name];
  f.fingerprint.push_back(g.fingerprintMicros);
  f.worst.push_back(micros.back());
  f.p99.push_back(micros[micros.size() * 99 / 100]);
  f.saving.push_back(savingWorst);
  f.waits += waits;
  f.preempted += preempted;
  state.counters["worst_us"] = micros.back();
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["saving_worst_us"] = savingWorst;
  std::filesystem::remove_all(folder);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace
}  // namespace tamsor::bench

int main(int argc, char** argv) {
  using namespace tamsor::bench;
  EnterBuildFolder();
  // 1000 frames (17 s of play) a repetition, 7 repetitions interleaved at random with the
  // peers', so that the machine's noise falls on all of them alike.
  if (!InitializeBenchmark(
          argc, argv, {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true"}))
    return 1;
  constexpr int kFrames = 1000;
  const struct {
    const char* name;
    Saving saving;
  } variants[] = {
      {"keep_frame/ours_keeper_saving_every_frame", Saving::kKeeper},
      {"keep_frame/peer_saving_nothing", Saving::kNothing},
      {"keep_frame/peer_writing_in_the_frame", Saving::kInTheFrame},
  };
  for (const auto& v : variants) {
    const std::string name = v.name;
    const Saving saving = v.saving;
    benchmark::RegisterBenchmark(
        v.name, [name, saving](benchmark::State& s) { KeptFrames(s, saving, name); })
        ->Iterations(kFrames)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& r = Results();
  const auto ours = r.find(variants[0].name);
  if (ours == r.end()) return 0;
  std::printf("\nUnder a spinning thread on every core, %zu repetitions of %d frames each:\n",
              ours->second.worst.size(), kFrames);
  std::printf("%-44s %14s %14s %14s %18s %22s\n", "", "worst (median)", "worst (max)",
              "p99 (median)", "saving, worst (max)", "saving: waits/preempted");
  for (const auto& v : variants) {
    const auto it = r.find(v.name);
    if (it == r.end()) continue;
    const Figures& f = it->second;
    std::printf("%-44s %11.0f us %11.0f us %11.0f us %15.0f us %14ld / %ld\n", v.name,
                Median(f.worst), Max(f.worst), Median(f.p99), Max(f.saving), f.waits, f.preempted);
  }
  std::printf("the lists' fingerprint, once at start (not in a frame): %.0f us (median)\n",
              Median(ours->second.fingerprint));
  for (const auto& v : variants) {
    const auto it = r.find(v.name);
    if (it == r.end() || it == ours) continue;
    std::printf("ours / %s: worst frame (median) %.2f, p99 (median) %.2f\n", v.name,
                Median(ours->second.worst) / Median(it->second.worst),
                Median(ours->second.p99) / Median(it->second.p99));
  }
  return 0;
}
