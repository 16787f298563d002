// simulator.cpp: running a script against the real form, frame by frame.
#include "sim/simulator.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "media/game_error.h"
#include "media/png_file.h"
#include "session/snapshot_file.h"
#include "shell/snapshot.h"

namespace tamsor::sim {

namespace {

// Plays a script against the real game and prints what happens as JSON lines. Run takes the script
// line by line, parses each and hands the command to Apply, which sets the clock or the input,
// writes or reads a file, prints a table or runs frames. Setting the input or the clock prints
// nothing: the game advances only inside a frames command, one state line a frame. The first
// command that fails, or the game closing, ends the script. CheckShotNames is a separate pass over
// the text that needs no game.
const char* Bool(bool b) { return b ? "true" : "false"; }

// Whole numbers below 1e15 keep one decimal, so 3 prints as 3.0 and still reads as a real. Other
// finite values get 17 significant digits, enough to read back the same double: 0.1 prints as
// 0.10000000000000001.
std::string Real(double v) {
  char buf[64];
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.1f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.17g", v);
  }
  return buf;
}

}  // namespace

// The key order is fixed by this one chain, so equal states give equal text and two runs can be
// compared line by line. Of the numbers, thumbPosF alone goes through Real.
std::string StateJson(const GameState& s, long long frame, const std::vector<std::string>& sounds) {
  std::ostringstream o;
  o << "{\"frame\":" << frame << ",\"mouseX\":" << s.mouseX << ",\"mouseY\":" << s.mouseY
    << ",\"mouseDown\":" << Bool(s.mouseDown) << ",\"holding\":" << Bool(s.holding)
    << ",\"heldSlotY\":" << s.heldSlotY << ",\"trayOffset\":" << s.trayOffset
    << ",\"thumbGrab\":" << s.thumbGrab << ",\"thumbState\":" << s.thumbState
    << ",\"thumbPos\":" << s.thumbPos << ",\"thumbPosF\":" << Real(s.thumbPosF)
    << ",\"piecesLeft\":" << s.piecesLeft << ",\"pieceCount\":" << s.pieceCount
    << ",\"upArrowState\":" << s.upArrowState << ",\"downArrowState\":" << s.downArrowState
    << ",\"clickedButton\":" << s.clickedButton << ",\"hoverButtonX\":" << s.hoverButtonX
    << ",\"menuRequested\":" << Bool(s.menuRequested) << ",\"autoPlace\":" << Bool(s.autoPlace)
    << ",\"showHint\":" << Bool(s.showHint) << ",\"musicOn\":" << Bool(s.musicOn)
    << ",\"particlesOn\":" << Bool(s.particlesOn) << ",\"wobbleOn\":" << Bool(s.wobbleOn)
    << ",\"framesSinceClick\":" << s.framesSinceClick << ",\"clickDelay\":" << s.clickDelay
    << ",\"screen\":" << s.screen << ",\"puzzleChoice\":" << s.puzzleChoice
    << ",\"transitionFrame\":" << s.transitionFrame << ",\"transitionRows\":" << s.transitionRows
    << ",\"transitionAction\":" << s.transitionAction << ",\"introAlpha\":" << s.introAlpha
    << ",\"sounds\":[";
  for (std::size_t i = 0; i < sounds.size(); ++i) o << (i ? "," : "") << '"' << sounds[i] << '"';
  o << "]}";
  return o.str();
}

// Entries follow the piece table's own order, so a piece's place in the array is its index in the
// table.
std::string PiecesJson(const GameState& s) {
  std::ostringstream o;
  o << '[';
  for (std::size_t i = 0; i < s.pieces.size(); ++i) {
    const TPiece& p = s.pieces[i];
    o << (i ? "," : "") << "{\"state\":" << p.state << ",\"x\":" << p.x << ",\"y\":" << p.y
      << ",\"targetX\":" << p.targetX << ",\"targetY\":" << p.targetY << ",\"boardX\":" << p.boardX
      << ",\"boardY\":" << p.boardY << ",\"angle\":" << p.angle << ",\"spin\":" << p.spin << '}';
  }
  o << ']';
  return o.str();
}

// Inactive particles are written too, so an entry's place in the array stays its slot in the pool.
std::string ParticlesJson(const GameState& s) {
  std::ostringstream o;
  o << '[';
  for (std::size_t i = 0; i < s.particles.size(); ++i) {
    const TParticle& p = s.particles[i];
    o << (i ? "," : "") << "{\"x\":" << p.x << ",\"y\":" << p.y << ",\"dx\":" << p.dx
      << ",\"dy\":" << p.dy << ",\"image\":" << p.image << ",\"active\":" << Bool(p.active)
      << ",\"alpha\":" << p.alpha << ",\"fade\":" << p.fade << '}';
  }
  o << ']';
  return o.str();
}

void WriteSurfacePng(const media::Surface& surface, const std::string& path) {
  media::WritePngFile(path, surface.width, surface.height, surface.pixels);
}

// The game is built on references to the display, sound, input and clock, so those members must
// stay declared before game_ in the class.
Simulator::Simulator(std::ostream& out, std::ostream& err)
    : out_(out),
      err_(err),
      errors_(nullptr, err),
      game_(Platform{display_, sound_, input_, clock_}, errors_) {
  // A list that did not load leaves the timer off for good.
  startFailed_ = !game_.Start();
  // The window's first showing starts the display.
  display_.Start();
}

void Simulator::RunFrame() {
  // Cleared before the frame, not after, so the line printed below lists this frame's sounds
  // alone.
  sound_.Clear();
  game_.RunFrame();
  out_ << StateJson(game_.State(), static_cast<long long>(game_.Frames()), sound_.Calls()) << '\n';
}

// Writes status only when it returns false; on true the caller's value stands.
bool Simulator::Apply(const session::Command& c, int lineNo, int& status) {
  using session::CommandKind;
  switch (c.kind) {
    case CommandKind::kNone: break;
    // The seed goes into the fixed clock; the random generator is not touched here.
    case CommandKind::kSeed: clock_.Set(c.seed); break;
    case CommandKind::kMove: input_.MoveTo(static_cast<int>(c.x), static_cast<int>(c.y)); break;
    case CommandKind::kPress: input_.Press(); break;
    case CommandKind::kRelease: input_.Release(); break;
    case CommandKind::kKey:
      if (c.up) {
        input_.HoldUp(c.on);
      } else {
        input_.HoldDown(c.on);
      }
      break;
    case CommandKind::kFocus: input_.SetFocus(c.on); break;
    case CommandKind::kFrames:
      // Without a started timer (a list failed to load) no frame ever runs.
      for (std::int64_t i = 0; i < c.count && game_.Running(); ++i) {
        RunFrame();
        // Closing is a normal end with status 0. If the second frame of a frames 5 closes the
        // game, two state lines and the closed line come out, and the rest of the script is not
        // run.
        if (game_.Closed()) {
          out_ << "{\"closed\":true}\n";
          status = 0;
          return false;
        }
      }
      break;
    // Takes the back surface as the last frame left it. A restore clears that surface, so run a
    // frame between a restore and a shot to see the restored screen.
    case CommandKind::kShot: try { WriteSurfacePng(display_.BackSurface(), c.file);
      } catch (const media::GameError& e) {
        err_ << "script line " << lineNo << ": " << e.what() << '\n';
        status = kScriptError;
        return false;
      }
      break;
    case CommandKind::kSave:
    case CommandKind::kRestore:
      try {
        if (c.kind == CommandKind::kSave) {
          session::WriteSnapshotFile(c.file, TakeSnapshot(game_));
        } else {
          const std::vector<std::uint8_t> bytes = session::ReadSnapshotFile(c.file);
          try {
            RestoreSnapshot(game_, bytes);
          } catch (const media::GameError& e) {
            throw media::GameError(c.file + ": " + e.what());
          }
        }
      } catch (const media::GameError& e) {
        err_ << "script line " << lineNo << ": " << e.what() << '\n';
        status = kScriptError;
        return false;
      }
      break;
    case CommandKind::kPieces: out_ << PiecesJson(game_.State()) << '\n'; break;
    case CommandKind::kParticles: out_ << ParticlesJson(game_.State()) << '\n'; break;
    case CommandKind::kMotion: game_.Form().ReduceMotion(c.on); break;
  }
  return true;
}

int Simulator::Run(std::istream& script) {
  // No frame could ever run; a script cannot tell that from a quiet success by the output.
  if (startFailed_) return kStartFailed;
  std::string line;
  int status = 0;
  for (int lineNo = 1; std::getline(script, line); ++lineNo) {
    // getline sets eof only when it runs out of input before finding a newline. Such a line may
    // still parse: frames 100 cut to frames 10 would quietly run the wrong count.
    if (script.eof()) {
      // The stream ended inside this line: the writer was cut off before its newline.
      err_ << "script line " << lineNo
           << ": the last line has no end (the script was cut off); it is not run\n";
      break;
    }
    std::string error;
    const std::optional<session::Command> c = session::ParseLine(line, error);
    if (!c) {
      err_ << "script line " << lineNo << ": " << error << '\n';
      status = kScriptError;
      break;
    }
    if (!Apply(*c, lineNo, status)) break;
  }
  out_.flush();
  return status;
}

// Counts lines from 1 as Run does, so both name the same line in their messages. A last line
// without its newline is checked here as well, though Run will not run it.
std::string CheckShotNames(std::istream& script) {
  std::string line;
  for (int lineNo = 1; std::getline(script, line); ++lineNo) {
    std::string error;
    const std::optional<session::Command> c = session::ParseLine(line, error);
    if (!c) continue;
    const std::string& name = c->file;
    // Worked out for every command but used only for shot, save and restore. a.png passes;
    // out/a.png, /a.png and .. do not.
    const bool bare = name != "." && name != ".." && name.find('/') == std::string::npos;
    if (c->kind == session::CommandKind::kShot && !bare) {
      return "script line " + std::to_string(lineNo) + ": shot \"" + name +
             "\" is not a bare file name; a script file writes its pictures only into the "
             "working folder";
    }
    // Restore is held to the same rule as save, although it only reads. FormatCommand puts the
    // command itself in the message, so one text serves both.
    if ((c->kind == session::CommandKind::kSave || c->kind == session::CommandKind::kRestore) &&
        !bare) {
      return "script line " + std::to_string(lineNo) + ": " + session::FormatCommand(*c) +
             ": not a bare file name; a script file keeps its snapshots only in the working "
             "folder";
    }
  }
  return {};
}

}  // namespace tamsor::sim
