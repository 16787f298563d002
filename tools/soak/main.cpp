// main.cpp: tamsor-soak: the long soak. Runs N frames (a million by default) of seeded random
// input through the real game from ./data, checks the invariants after every frame, counts
// every heap allocation a frame makes (none, beyond a few frames per program that fill a
// drawing cache) and compares the heap and the
// resident size after warm-up with those at the end.
//
//   tamsor-soak [FRAMES [SEED]]            the run; exit status 0, or 1 on a broken rule
//   tamsor-soak --script FROM TO SEED      re-runs SEED up to frame TO and prints the input of
//                                          the form that started at frame FROM as a
//                                          tamsor-sim script (FROM and TO come from a failure)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

#include "soak.h"

namespace {

// Every operator new in the process is counted, the standard library's included.
std::atomic<std::uint64_t> allocationCount{0};

std::uint64_t Allocations() { return allocationCount.load(std::memory_order_relaxed); }

bool ParseCount(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || text[0] == '-') return false;
  out = v;
  return true;
}

int Usage() {
  std::cerr << "usage: tamsor-soak [FRAMES [SEED]]\n"
               "       tamsor-soak --script FROM TO SEED\n";
  return 2;
}

}  // namespace

void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// What the command line asked for.
enum class Mode { kRun, kScript, kUsage };

Mode ParseArguments(int argc, char** argv, tamsor::soak::SoakOptions& options) {
  if (argc >= 2 && std::string(argv[1]) == "--script") {
    std::uint64_t from = 0;
    if (argc != 5 || !ParseCount(argv[2], from) || !ParseCount(argv[3], options.scriptTo) ||
        !ParseCount(argv[4], options.seed) || from == 0 || options.scriptTo < from)
      return Mode::kUsage;
    options.frames = options.scriptTo;
    options.scriptFrom = from;
    return Mode::kScript;
  }
  // tamsor-soak FRAMES SEED WIDTH HEIGHT: the same on a smaller back surface.
  if (argc == 5) {
    options.surfaceWidth = std::atoi(argv[3]);
    options.surfaceHeight = std::atoi(argv[4]);
    if (options.surfaceWidth < 1 || options.surfaceHeight < 1) return Mode::kUsage;
    argc = 3;
  }
  if (argc > 3 || (argc >= 2 && !ParseCount(argv[1], options.frames)) ||
      (argc == 3 && !ParseCount(argv[2], options.seed)))
    return Mode::kUsage;
  options.warmUpFrames = std::min<std::uint64_t>(options.warmUpFrames, options.frames / 10);
  return Mode::kRun;
}

// --script: the input of one form as a tamsor-sim script on stdout.
int PrintScript(tamsor::soak::SoakOptions options) {
  options.script = &std::cout;
  options.allocations = nullptr;
  const tamsor::soak::SoakResult r = tamsor::soak::RunSoak(options);
  std::cout.flush();
  if (!r.ok) std::cerr << r.failure << '\n';
  return 0;
}

unsigned long long U(std::uint64_t v) { return static_cast<unsigned long long>(v); }

// What the run went through.
void PrintStats(const tamsor::soak::SoakOptions& options, const tamsor::soak::SoakStats& s,
                double seconds) {
  using namespace tamsor;
  std::printf("frames %llu in %.1f s (%.0f frames/s), seed %llu\n", U(s.frames), seconds,
              static_cast<double>(s.frames) / seconds, U(options.seed));
  const std::uint64_t intro =
      s.framesOnScreen[kScreenIntroFadeIn1] + s.framesOnScreen[kScreenIntroFadeOut1] +
      s.framesOnScreen[kScreenIntroFadeIn2] + s.framesOnScreen[kScreenIntroFadeOut2];
  std::printf("frames on screen: menu %llu, game %llu, about %llu, intro %llu\n",
              U(s.framesOnScreen[kScreenMenu]), U(s.framesOnScreen[kScreenGame]),
              U(s.framesOnScreen[kScreenAbout]), U(intro));
  std::printf(
      "programs %llu, games %llu, whole games %llu, pick-ups %llu, placements %llu (aided %llu), "
      "returns to the tray %llu, toolbar clicks %llu, back to the menu %llu, about %llu\n",
      U(s.forms), U(s.games), U(s.wholeGames), U(s.pickUps), U(s.placements), U(s.aidPlacements),
      U(s.returns), U(s.toolbarClicks), U(s.menuReturns), U(s.aboutVisits));
}

// The heap, the resident size and the frames' allocations; the exit status.
int CheckMemory(const tamsor::soak::SoakOptions& options, const tamsor::soak::SoakResult& r) {
  std::printf("heap in use: %zu bytes after warm-up (frame %llu), %zu at the end\n",
              r.heapAfterWarmUp, U(options.warmUpFrames), r.heapAtEnd);
  std::printf("resident: %zu KiB after warm-up, %zu KiB at the end\n", r.residentAfterWarmUp / 1024,
              r.residentAtEnd / 1024);
  std::printf("allocations in frames: %llu, in %llu frames\n", U(r.frameAllocations),
              U(r.allocatingFrames));
  // The heap must come back to where it was: the frames allocate nothing and every form that
  // replaces an exited one holds the same lists and surface. The slack is for drawing caches,
  // which one form may have filled and another not yet.
  const long long heapGrowth =
      static_cast<long long>(r.heapAtEnd) - static_cast<long long>(r.heapAfterWarmUp);
  const long long residentGrowth =
      static_cast<long long>(r.residentAtEnd) - static_cast<long long>(r.residentAfterWarmUp);
  // AddressSanitizer keeps freed memory in quarantine, so there only the heap counts.
  const bool residentCounts = !tamsor::soak::UnderAddressSanitizer();
  constexpr long long kMiB = 1LL << 20;
  if (heapGrowth > kMiB || (residentCounts && residentGrowth > 8 * kMiB)) {
    std::printf("FAILED: memory grew by %lld heap bytes, %lld resident bytes\n", heapGrowth,
                residentGrowth);
    return 1;
  }
  return 0;
}

// The long run; the exit status.
int Soak(const tamsor::soak::SoakOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const tamsor::soak::SoakResult r = tamsor::soak::RunSoak(options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PrintStats(options, r.stats, seconds);
  if (!r.ok) {
    std::printf("FAILED at %s\n", r.failure.c_str());
    std::printf("input of that form as a tamsor-sim script: tamsor-soak --script %llu %llu %llu\n",
                U(r.formFirstFrame), U(r.failedFrame), U(options.seed));
    return 1;
  }
  return CheckMemory(options, r);
}

}  // namespace

int main(int argc, char** argv) {
  tamsor::soak::SoakOptions options;
  options.allocations = Allocations;
  switch (ParseArguments(argc, argv, options)) {
    case Mode::kScript: return PrintScript(options);
    case Mode::kRun: return Soak(options);
    case Mode::kUsage: break;
  }
  return Usage();
}
