// simulator.h: tamsor-sim: the real form on the headless platform, driven by a script,
// printing the shared state after every frame.
#pragma once

#include <iosfwd>
#include <memory>
#include <set>
#include <string>

#include "media/headless/headless.h"
#include "shell/form.h"

namespace tamsor::sim {

class Simulator {
 public:
  Simulator(std::ostream& out, std::ostream& err);
  // The exit statuses of Run.
  static constexpr int kScriptError = 2;
  static constexpr int kStartFailed = 3;

  // Runs the whole script. Returns the exit status: 0; kScriptError for a script error; or
  // kStartFailed, without reading the script, when the game could not start (a data list did
  // not load: its message is already on the error stream).
  int Run(std::istream& script);

  TForm1& Form() { return *form_; }

 private:
  void RunFrame();
  void ShowError(const std::string& message);

  std::ostream& out_;
  std::ostream& err_;
  headless::HeadlessDisplay display_;
  headless::RecordingSoundBank sound_;
  headless::ScriptedInput input_;
  headless::FixedClock clock_;
  std::unique_ptr<TForm1> form_;
  std::set<std::string> shownErrors_;
  long long frames_ = 0;
  bool startFailed_ = false;
};

// The JSON lines the simulator prints.
std::string StateJson(const GameState& s, long long frame, const std::vector<std::string>& sounds);
std::string PiecesJson(const GameState& s);
std::string ParticlesJson(const GameState& s);

// Writes the surface as an RGB PNG. Throws media::GameError on failure.
void WriteSurfacePng(const media::Surface& surface, const std::string& path);

}  // namespace tamsor::sim
