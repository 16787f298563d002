// snapshot_fuzz.cpp: libFuzzer target: the input is a snapshot handed to a started game, which
// then runs a few frames. A snapshot the game refuses must leave the game as it was; one it
// takes must run without a sanitizer report.
//
// The input's first byte says what to mend before the rest is restored, so that the fuzzer
// gets past the outer checks to every field's: bit 0 puts the running game's list
// fingerprint in, bit 1 the right checksum. With TAMSOR_FUZZ_SNAPSHOT_SEEDS set to a folder,
// the target writes its seeds there (snapshots of the intro, a game with a piece held and
// sparks flying, a shutter, the about screen) and ends. The game loads ./data/*.dxg: run it
// from a folder holding data/, or set TAMSOR_FUZZ_DATA_DIR to one (fuzz/run.sh does).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "media/checksum.h"
#include "media/headless/headless.h"
#include "shell/running_game.h"
#include "shell/snapshot.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Quiet : tamsor::media::ErrorReporter {
  void ShowError(const std::string&) override {}
};

struct Machine {
  tamsor::headless::HeadlessDisplay display;
  tamsor::headless::RecordingSoundBank sound;
  tamsor::headless::ScriptedInput input;
  tamsor::headless::FixedClock clock;
  Quiet quiet;
  tamsor::RunningGame game{tamsor::Platform{display, sound, input, clock}, quiet};
};

Machine* machine = nullptr;
// The game every input starts from.
Bytes start;

void Frames(int n) {
  for (int i = 0; i < n; ++i) {
    machine->sound.Clear();
    machine->game.RunFrame();
  }
}

// Snapshots of every kind of moment, each with its first byte: as they are, and mended.
void WriteSeeds(const std::string& dir) {
  using namespace tamsor;
  std::vector<Bytes> seeds;
  const auto keep = [&] { seeds.push_back(TakeSnapshot(machine->game)); };
  Frames(30);  // the intro
  keep();
  GameState& s = machine->game.State();
  s.puzzleChoice = 1;
  machine->clock.Set(99);
  machine->game.Form().initGame();
  Frames(10);
  machine->input.MoveTo(s.pieces[0].x, s.pieces[0].y - s.trayOffset);
  machine->input.Press();
  Frames(1);
  machine->input.MoveTo(300, 200);
  Frames(4);
  keep();  // a piece held, sparks trailing
  s.transitionFrame = 3;
  s.transitionAction = kActionNewGame;
  Frames(1);
  keep();  // a shutter closing
  s.screen = kScreenAbout;
  s.transitionFrame = -1;
  Frames(2);
  keep();
  int n = 0;
  for (const Bytes& seed : seeds) {
    for (std::uint8_t mode : {0, 3}) {
      std::ofstream out(dir + "/seed-" + std::to_string(n++), std::ios::binary);
      out.put(static_cast<char>(mode));
      out.write(reinterpret_cast<const char*>(seed.data()),
                static_cast<std::streamsize>(seed.size()));
    }
  }
}

void PutLE(Bytes& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("TAMSOR_FUZZ_DATA_DIR")) {
    if (chdir(dir) != 0) tamsor::fuzz::Finding("TAMSOR_FUZZ_DATA_DIR cannot be entered");
  }
  machine = new Machine;
  if (!machine->game.Start()) tamsor::fuzz::Finding("the game did not start");
  machine->display.Start();
  if (const char* dir = std::getenv("TAMSOR_FUZZ_SNAPSHOT_SEEDS")) {
    WriteSeeds(dir);
    std::exit(0);
  }
  Frames(3);
  start = tamsor::TakeSnapshot(machine->game);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamsor;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  Bytes bytes(data + 1, data + size);
  if (bytes.size() == kSnapshotSize) {
    if (mode & 1) {
      const ListsFingerprint& lists = machine->game.Form().Fingerprint();
      for (std::size_t i = 0; i < lists.size(); ++i) PutLE(bytes, 12 + 4 * i, lists[i]);
    }
    if (mode & 2) {
      const std::size_t end = bytes.size() - 4;
      PutLE(bytes, end, media::Crc32(std::span(bytes).first(end)));
    }
  }
  RestoreSnapshot(machine->game, start);
  const Bytes before = TakeSnapshot(machine->game);
  try {
    RestoreSnapshot(machine->game, bytes);
  } catch (const media::GameError& e) {
    if (std::string(e.what()).size() < 5) fuzz::Finding("a refusal gives no reason");
    if (TakeSnapshot(machine->game) != before) fuzz::Finding("a refused snapshot changed the game");
    return 0;
  }
  if (TakeSnapshot(machine->game) != bytes)
    fuzz::Finding("a restored snapshot reads back otherwise");
  // Whatever it holds, the game runs on from it.
  machine->input.MoveTo(static_cast<int>(mode) * 3, 300);
  if (mode & 4) machine->input.Press();
  if (mode & 8) machine->input.Release();
  Frames(4);
  return 0;
}
