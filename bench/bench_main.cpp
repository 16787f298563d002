// bench_main.cpp: runs every benchmark with repetitions (random interleaving, medians) and
// ends with a table of ratios: each of our jobs against its best peer in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_args.h"
#include "bench_registry.h"
#include "bench_world.h"

namespace tamsor::bench {
namespace {

// Passes everything to the console and keeps the median CPU time of every benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      medians_[run.run_name.function_name] =
          ToMicroseconds(run.GetAdjustedCPUTime(), run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    // job -> who -> time
    std::map<std::string, std::map<std::string, double>> jobs;
    for (const auto& [name, time] : medians_) {
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      jobs[name.substr(0, slash)][name.substr(slash + 1)] = time;
    }
    std::printf(
        "\nRatios (median CPU time; ratio = best peer / ours, above 1 means ours is faster)\n");
    std::printf("%-26s %12s  %-28s %12s  %7s\n", "job", "ours us", "best peer", "peer us", "ratio");
    for (const auto& [job, whos] : jobs) {
      const auto ours = whos.find("ours");
      if (ours == whos.end()) continue;
      std::string bestName;
      double best = 0;
      for (const auto& [who, time] : whos) {
        if (who == "ours" || who.rfind("floor_", 0) == 0 || who.rfind("ours_", 0) == 0) continue;
        if (bestName.empty() || time < best) {
          bestName = who;
          best = time;
        }
      }
      if (bestName.empty()) {
        std::printf("%-26s %12.2f\n", job.c_str(), ours->second);
      } else {
        std::printf("%-26s %12.2f  %-28s %12.2f  %7.2f\n", job.c_str(), ours->second,
                    bestName.c_str(), best, best / ours->second);
      }
      for (const auto& [who, time] : whos) {
        if (who.rfind("floor_", 0) == 0) {
          std::printf("%-26s %12s  %-28s %12.2f  ours / floor = %.2f\n", "", "", who.c_str(), time,
                      ours->second / time);
        }
      }
    }
  }

 private:
  static double ToMicroseconds(double t, benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return t / 1e3;
      case benchmark::kMicrosecond: return t;
      case benchmark::kMillisecond: return t * 1e3;
      case benchmark::kSecond: return t * 1e6;
    }
    return t;
  }

  std::map<std::string, double> medians_;
};

}  // namespace
}  // namespace tamsor::bench

int main(int argc, char** argv) {
  using namespace tamsor::bench;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  EnterBuildFolder();

  // The machine is shared and noisy: by default every job runs 9 times, interleaved at
  // random with the others, and only the aggregates are shown.
  if (!InitializeBenchmark(
          argc, argv,
          {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
           "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"}))
    return 1;

  RegisterDrawingBenchmarks();
  RegisterFrameBenchmarks();
  RegisterStartupBenchmarks();

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
