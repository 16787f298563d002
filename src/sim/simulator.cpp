// simulator.cpp: running a script against the real form, frame by frame.
#include "sim/simulator.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "media/game_error.h"
#include "media/png_file.h"
#include "sim/script.h"

namespace tamsor::sim {

namespace {

const char* Bool(bool b) { return b ? "true" : "false"; }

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

Simulator::Simulator(std::ostream& out, std::ostream& err) : out_(out), err_(err) {
  form_ = std::make_unique<TForm1>(Platform{display_, sound_, input_, clock_});
  try {
    form_->FormCreate();
  } catch (const media::GameError& e) {
    ShowError(e.what());
  }
  // A list that did not load leaves the timer off for good.
  startFailed_ = !form_->Timer1Enabled();
  // The window's first showing starts the display.
  display_.Start();
}

void Simulator::ShowError(const std::string& message) {
  // The same error in every frame is reported once, not at every tick.
  if (shownErrors_.insert(message).second) err_ << media::BoxText(message) << '\n';
}

void Simulator::RunFrame() {
  sound_.Clear();
  try {
    form_->Timer1Timer();
  } catch (const media::GameError& e) {
    ShowError(e.what());
  }
  ++frames_;
  out_ << StateJson(form_->State(), frames_, sound_.Calls()) << '\n';
}

int Simulator::Run(std::istream& script) {
  // No frame could ever run; a script cannot tell that from a quiet success by the output.
  if (startFailed_) return kStartFailed;
  std::string line;
  for (int lineNo = 1; std::getline(script, line); ++lineNo) {
    std::string error;
    const std::optional<Command> c = ParseLine(line, error);
    if (!c) {
      err_ << "script line " << lineNo << ": " << error << '\n';
      return kScriptError;
    }
    switch (c->kind) {
      case CommandKind::kNone: break;
      case CommandKind::kSeed: clock_.Set(static_cast<std::uint64_t>(c->a)); break;
      case CommandKind::kMove: input_.MoveTo(static_cast<int>(c->a), static_cast<int>(c->b)); break;
      case CommandKind::kPress: input_.Press(); break;
      case CommandKind::kRelease: input_.Release(); break;
      case CommandKind::kKey:
        if (c->up) {
          input_.HoldUp(c->on);
        } else {
          input_.HoldDown(c->on);
        }
        break;
      case CommandKind::kFocus: input_.SetFocus(c->on); break;
      case CommandKind::kFrames:
        // Without a started timer (a list failed to load) no frame ever runs.
        for (std::int64_t i = 0; i < c->a && form_->Timer1Enabled(); ++i) {
          RunFrame();
          if (form_->Closed()) {
            out_ << "{\"closed\":true}\n";
            out_.flush();
            return 0;
          }
        }
        break;
      case CommandKind::kShot: try { WriteSurfacePng(display_.BackSurface(), c->file);
        } catch (const media::GameError& e) {
          err_ << "script line " << lineNo << ": " << e.what() << '\n';
          return kScriptError;
        }
        break;
      case CommandKind::kPieces: out_ << PiecesJson(form_->State()) << '\n'; break;
      case CommandKind::kParticles: out_ << ParticlesJson(form_->State()) << '\n'; break;
    }
  }
  out_.flush();
  return 0;
}

}  // namespace tamsor::sim
