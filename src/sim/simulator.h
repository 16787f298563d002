// simulator.h: tamsor-sim: the real form on the headless platform, driven by a script,
// printing the shared state after every frame.
#pragma once

#include <iosfwd>
#include <string>

#include "media/error_boxes.h"
#include "media/headless/headless.h"
#include "session/script.h"
#include "shell/running_game.h"

namespace tamsor::sim {

class Simulator {
 public:
  // The game's errors go to `err` as the desktop writes them to stderr: each text once, then a
  // count now and then for one that keeps coming back (media/error_boxes.h); no box.
  Simulator(std::ostream& out, std::ostream& err);
  // The exit statuses of Run.
  static constexpr int kScriptError = 2;
  static constexpr int kStartFailed = 3;

  // Runs the whole script. Returns the exit status: 0; kScriptError for a script error; or
  // kStartFailed, without reading the script, when the game could not start (a data list did
  // not load: its message is already on the error stream). A last line without its newline
  // (a file cut off while it was written) is not run; the error stream says so.
  int Run(std::istream& script);

  TForm1& Form() { return game_.Form(); }

 private:
  void RunFrame();
  // Runs one command; false ends the script (`status` says how).
  bool Apply(const session::Command& c, int lineNo, int& status);

  std::ostream& out_;
  std::ostream& err_;
  media::ErrorBoxes errors_;
  headless::HeadlessDisplay display_;
  headless::RecordingSoundBank sound_;
  headless::ScriptedInput input_;
  headless::FixedClock clock_;
  RunningGame game_;
  bool startFailed_ = false;
};

// A script someone else wrote (a file named on the command line) may write its shots, and
// save and restore its snapshots, only by bare file name, in the working folder. Returns ""
// when every shot, save and restore line of `script` keeps to that, else the error for the
// first that does not ("script line N: ..."). Reads the whole
// stream; lines that do not parse are left for Run to report.
std::string CheckShotNames(std::istream& script);

// The JSON lines the simulator prints.
std::string StateJson(const GameState& s, long long frame, const std::vector<std::string>& sounds);
std::string PiecesJson(const GameState& s);
std::string ParticlesJson(const GameState& s);

// Writes the surface as an RGB PNG. Throws media::GameError on failure.
void WriteSurfacePng(const media::Surface& surface, const std::string& path);

}  // namespace tamsor::sim
