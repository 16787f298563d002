// script_fuzz.cpp: libFuzzer target: the input is a tamsor-sim script, run on a fresh
// simulator whose output goes nowhere.
//
// The wrapper reads the script with the same line reader first and passes over two kinds of
// script: those that take a shot or save a snapshot (each writes a file the fuzzer would name)
// and those whose frames add up to more than kMaxFrames (a long run teaches the fuzzer nothing
// and times out).
// Everything else runs, and after the run the shared state must still keep the game's rules.
// The simulator loads ./data/*.dxg: run it from a folder holding data/, or set
// TAMSOR_FUZZ_DATA_DIR to one (fuzz/run.sh uses a small stand-in set, so runs stay quick).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "fuzz_common.h"
#include "session/script.h"
#include "sim/simulator.h"
#include "soak.h"

namespace {

// Enough for the intro (255 frames), the menu and some 500 frames of a game; a frame costs
// about 50 microseconds here, mostly the intro's blend and the sparks.
constexpr std::int64_t kMaxFrames = 800;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("TAMSOR_FUZZ_DATA_DIR")) {
    if (chdir(dir) != 0) tamsor::fuzz::Finding("TAMSOR_FUZZ_DATA_DIR cannot be entered");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool scriptError = false;
  {
    std::istringstream lines(text);
    std::int64_t frames = 0;
    for (std::string line; std::getline(lines, line);) {
      std::string error;
      const std::optional<tamsor::session::Command> c = tamsor::session::ParseLine(line, error);
      if (!c) {
        if (error.empty()) tamsor::fuzz::Finding("a bad script line without a reason");
        scriptError = true;
        break;  // the run stops at the first bad line
      }
      if (c->kind == tamsor::session::CommandKind::kShot ||
          c->kind == tamsor::session::CommandKind::kSave)
        return 0;
      if (c->kind == tamsor::session::CommandKind::kFrames) {
        if (c->count < 0) tamsor::fuzz::Finding("a negative frame count was read");
        frames += c->count;
        if (frames > kMaxFrames) return 0;
      }
    }
  }

  std::ostream nowhere(nullptr);
  tamsor::sim::Simulator sim(nowhere, nowhere);
  std::istringstream script(text);
  const int status = sim.Run(script);
  // 2 only for a script error; the exit button can end the run before the bad line.
  if (status != 0 && !(status == 2 && scriptError))
    tamsor::fuzz::Finding("an unexpected exit status");
  tamsor::soak::Failure failure;
  if (!tamsor::soak::InvariantChecker::CheckState(sim.Form().State(), failure)) {
    std::fprintf(stderr, "%s\n", failure.text);
    tamsor::fuzz::Finding("a script broke a rule of the game");
  }
  return 0;
}
