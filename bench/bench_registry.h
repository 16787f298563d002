// bench_registry.h: how the benchmark files register their jobs, and the naming rule the
// ratio table reads: "<job>/<who>", where who is "ours", a peer's name, or "floor_..." for a
// lower bound that is shown but is not a peer to beat.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace tamsor::bench {

// Registers `body` as one timed call per iteration of job/who.
inline void Register(const std::string& job, const std::string& who, std::function<void()> body) {
  const std::string name = job + "/" + who;
  benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
    for (auto _ : state) {
      body();
      benchmark::ClobberMemory();
    }
  })->Unit(benchmark::kMicrosecond);
}

// Each file's jobs. The objects they draw with live until the run ends.
void RegisterDrawingBenchmarks();
void RegisterFrameBenchmarks();
void RegisterStartupBenchmarks();

}  // namespace tamsor::bench
