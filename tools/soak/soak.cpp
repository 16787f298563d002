// soak.cpp: the run: fresh programs on the headless platform, driven by the soak's player
// through the game's frame driver, every frame checked and counted.
#include "soak.h"

#include <memory>
#include <ostream>

#include "media/headless/headless.h"
#include "media/sound.h"
#include "session/script.h"
#include "shell/running_game.h"

namespace tamsor::soak {

namespace {

class SoakSoundBank : public media::SoundBank {
 public:
  void PlaySound(int index) override { Add(true, index); }
  void StopSound(int index) override { Add(false, index); }
  SoundLog log;

 private:
  void Add(bool play, int index) {
    if (log.count == SoundLog::kMax) {
      log.overflow = true;
      return;
    }
    log.calls[log.count++] = {play, index};
  }
};

// The game's errors, kept for the run to fail on: the first since the last look.
class ErrorKeeper : public media::ErrorReporter {
 public:
  void ShowError(const std::string& boxText) override {
    if (!failed_) text_ = boxText;
    failed_ = true;
  }
  // True once an error came since the last call; `text` gets the first one.
  bool Take(std::string& text) {
    if (!failed_) return false;
    failed_ = false;
    text = text_;
    return true;
  }

 private:
  bool failed_ = false;
  std::string text_;
};

// One program: the headless platform and the running game, fresh after every exit.
struct Machine {
  Machine() : game(Platform{display, sound, input, clock}, errors) {}
  headless::HeadlessDisplay display;
  SoakSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  ErrorKeeper errors;
  RunningGame game;
};

void Apply(const InputStep& in, Machine& m) { ApplyStep(in, m.input, m.clock); }

// Writes frames as a tamsor-sim script, runs of frames without input as one line.
class ScriptWriter {
 public:
  explicit ScriptWriter(std::ostream& out) : out_(out) {}
  ~ScriptWriter() { Flush(); }
  void Input(const InputStep& in) {
    if (in.Empty()) return;
    Flush();
    using session::CommandKind;
    if (in.setClock) Write({.kind = CommandKind::kSeed, .seed = in.clock});
    if (in.focus >= 0) Write({.kind = CommandKind::kFocus, .on = in.focus == 1});
    if (in.keyUp >= 0) Write({.kind = CommandKind::kKey, .up = true, .on = in.keyUp == 1});
    if (in.keyDown >= 0) Write({.kind = CommandKind::kKey, .up = false, .on = in.keyDown == 1});
    if (in.move) Write({.kind = CommandKind::kMove, .x = in.x, .y = in.y});
    for (int e = 0; e < in.eventCount; ++e) {
      Write({.kind =
                 in.events[e] == InputStep::kPress ? CommandKind::kPress : CommandKind::kRelease});
    }
  }
  void Frame() { ++frames_; }
  void Flush() {
    if (frames_ > 0) Write({.kind = session::CommandKind::kFrames, .count = frames_});
    frames_ = 0;
  }

 private:
  void Write(const session::Command& c) { out_ << session::FormatCommand(c) << '\n'; }

  std::ostream& out_;
  std::int64_t frames_ = 0;
};

// What the counts need from the state before a frame.
struct Before {
  std::int32_t screen;
  std::int32_t piecesLeft;
  bool aid;
  int held;
};

int HeldPieces(const GameState& s) {
  int held = 0;
  for (const TPiece& p : s.pieces) held += p.state == kHeld ? 1 : 0;
  return held;
}

// Counts what the frame just run went through.
void CountFrame(const Before& b, const GameState& s, const SoundLog& sounds, SoakStats& st) {
  ++st.frames;
  ++st.framesOnScreen[b.screen >= 1 && b.screen <= 7 ? b.screen : 0];
  if (HeldPieces(s) > b.held) ++st.pickUps;
  const bool newGame = b.screen != kScreenGame && s.screen == kScreenGame;
  if (newGame) ++st.games;
  if (!newGame && s.piecesLeft < b.piecesLeft) {
    ++st.placements;
    if (b.aid) ++st.aidPlacements;
    if (s.piecesLeft == 0) ++st.wholeGames;
  }
  st.returns += static_cast<std::uint64_t>(sounds.PlayedCount(media::kSoundReturn));
  if (b.screen == kScreenGame && s.clickedButton != 0) ++st.toolbarClicks;
  if (b.screen == kScreenGame && s.screen == kScreenMenu) ++st.menuReturns;
  if (b.screen != kScreenAbout && s.screen == kScreenAbout) ++st.aboutVisits;
}

// One soak run: the programs one after another, each frame played, checked and counted.
class SoakRun {
 public:
  explicit SoakRun(const SoakOptions& o) : o_(o), generator_(o.seed) {}
  SoakResult Run();

 private:
  bool StartProgram(std::uint64_t frame);
  bool PlayFrame(std::uint64_t frame);
  bool CheckAllocations(std::uint64_t frame, std::uint64_t before);
  bool Fail(std::uint64_t frame, const std::string& what);

  const SoakOptions& o_;
  SoakResult r_;
  InputGenerator generator_;
  InvariantChecker checker_;
  std::unique_ptr<Machine> m_;
  std::unique_ptr<ScriptWriter> script_;
  Failure failure_;
  int allocatingFramesOfForm_ = 0;
};

bool SoakRun::Fail(std::uint64_t frame, const std::string& what) {
  r_.ok = false;
  r_.failedFrame = frame;
  r_.failure = "frame " + std::to_string(frame) + " (seed " + std::to_string(o_.seed) +
               ", the form started at frame " + std::to_string(r_.formFirstFrame) + "): " + what;
  if (m_) r_.last = m_->game.State();
  return false;
}

// A fresh program, as after an exit; from `scriptFrom` on its input is written as a script.
bool SoakRun::StartProgram(std::uint64_t frame) {
  m_.reset();
  m_ = std::make_unique<Machine>();
  if (!m_->game.Start()) {
    std::string error;
    m_->errors.Take(error);
    return Fail(frame, "the form could not start: " + error);
  }
  // The window's first showing starts the display.
  m_->display.Start(o_.surfaceWidth, o_.surfaceHeight);
  generator_.NewForm();
  checker_ = InvariantChecker{};
  r_.formFirstFrame = frame;
  allocatingFramesOfForm_ = 0;
  ++r_.stats.forms;
  if (o_.script != nullptr && frame == o_.scriptFrom) {
    script_ = std::make_unique<ScriptWriter>(*o_.script);
    *o_.script << "# tamsor-soak " << o_.frames << ' ' << o_.seed << ": frames " << frame << " to "
               << (o_.scriptTo != 0 ? o_.scriptTo : o_.frames) << '\n';
  }
  return true;
}

// The player's input, one frame, its rules checked and its counts taken.
bool SoakRun::PlayFrame(std::uint64_t frame) {
  GameState& s = m_->game.State();
  const InputStep in = generator_.Next(s);
  if (script_) script_->Input(in);
  Apply(in, *m_);
  const Before before{s.screen, s.piecesLeft, s.autoPlace, HeldPieces(s)};
  checker_.BeforeFrame(s);
  m_->sound.log.count = 0;
  m_->sound.log.overflow = false;
  m_->game.RunFrame();
  std::string error;
  if (m_->errors.Take(error)) return Fail(frame, "the frame failed: " + error);
  if (script_) script_->Frame();
  if (!checker_.AfterFrame(s, m_->sound.log, failure_)) return Fail(frame, failure_.text);
  CountFrame(before, s, m_->sound.log, r_.stats);
  if (o_.afterFrame) o_.afterFrame(frame, m_->display.BackSurface());
  return true;
}

bool SoakRun::CheckAllocations(std::uint64_t frame, std::uint64_t before) {
  const std::uint64_t made = o_.allocations() - before;
  if (made == 0) return true;
  r_.frameAllocations += made;
  ++r_.allocatingFrames;
  if (++allocatingFramesOfForm_ <= o_.allocatingFramesPerForm) return true;
  return Fail(frame, "the frame allocated " + std::to_string(made) + " times, and " +
                         std::to_string(o_.allocatingFramesPerForm) +
                         " frames of this form allocated before it");
}

SoakResult SoakRun::Run() {
  for (std::uint64_t frame = 1; frame <= o_.frames; ++frame) {
    if ((!m_ || m_->game.Closed()) && !StartProgram(frame)) return r_;
    const std::uint64_t allocationsBefore = o_.allocations != nullptr ? o_.allocations() : 0;
    if (!PlayFrame(frame)) return r_;
    if (o_.allocations != nullptr && !CheckAllocations(frame, allocationsBefore)) return r_;
    if (frame == o_.warmUpFrames) {
      r_.heapAfterWarmUp = HeapInUse();
      r_.residentAfterWarmUp = ResidentBytes();
    }
    if (o_.scriptTo != 0 && frame >= o_.scriptTo) break;
  }
  if (m_) r_.last = m_->game.State();
  r_.heapAtEnd = HeapInUse();
  r_.residentAtEnd = ResidentBytes();
  return r_;
}

}  // namespace

SoakResult RunSoak(const SoakOptions& options) { return SoakRun(options).Run(); }

}  // namespace tamsor::soak
