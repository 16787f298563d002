// watch_player.cpp: reading a recording whole, then feeding it to the game a frame at a time.
#include "app/watch_player.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "media/game_error.h"
#include "session/script.h"
#include "session/snapshot_file.h"
#include "shell/running_game.h"
#include "shell/snapshot.h"

namespace tamsor::app {

namespace {

// At most this many different snapshots are read for one recording (the game's own restore
// one, at its start).
constexpr std::size_t kMaxSnapshots = 16;

// The line that starts at `at`, without its newline; `at` moves past it. A last line without
// its newline (a recording cut off while written) is not a line.
bool NextLine(const std::string& text, std::size_t& at, std::string& line) {
  const std::size_t end = text.find('\n', at);
  if (end == std::string::npos) return false;
  line.assign(text, at, end - at);
  at = end + 1;
  return true;
}

bool Bare(const std::string& name) {
  return name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

RecordingPlayer::RecordingPlayer(const std::string& path) : path_(path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) throw media::GameError(path + ": no such file");
  if (!std::filesystem::is_regular_file(status)) throw media::GameError(path + ": not a file");
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxRecording) {
    throw media::GameError(path + ": too large for a recording (more than " +
                           std::to_string(kMaxRecording >> 20) + " MB)");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw media::GameError(path + ": cannot be read");
  text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) throw media::GameError(path + ": cannot be read");
  const std::string folder = std::filesystem::path(path).parent_path().string();

  // Every line is checked before the first frame runs: a recording that cannot be played to
  // its end is not begun.
  std::size_t at = 0;
  std::string line;
  for (int lineNo = 1; NextLine(text_, at, line); ++lineNo) {
    std::string reason;
    const std::optional<session::Command> c = session::ParseLine(line, reason);
    const std::string where = path + ": line " + std::to_string(lineNo) + ": ";
    if (!c) throw media::GameError(where + reason);
    if (c->kind == session::CommandKind::kFrames) total_ += static_cast<std::uint64_t>(c->count);
    if (c->kind != session::CommandKind::kRestore || snapshots_.count(c->file) != 0) continue;
    if (!Bare(c->file)) {
      throw media::GameError(where + "a recording restores snapshots only from its own folder, " +
                             "by bare name, not \"" + c->file + "\"");
    }
    if (snapshots_.size() == kMaxSnapshots) {
      throw media::GameError(where + "more than " + std::to_string(kMaxSnapshots) +
                             " snapshots to restore");
    }
    try {
      snapshots_[c->file] =
          session::ReadSnapshotFile(folder.empty() ? c->file : folder + "/" + c->file);
    } catch (const media::GameError& e) {
      throw media::GameError(where + e.what());
    }
  }
  if (total_ == 0) throw media::GameError(path + ": it has no frame to show");
}

void RecordingPlayer::Begin(RunningGame& game) { ApplyUntilFrame(game); }

bool RecordingPlayer::Next(RunningGame& game) {
  if (!ApplyUntilFrame(game) || !game.Running()) return false;
  --pending_;
  game.RunFrame();
  ++run_;
  return true;
}

bool RecordingPlayer::ApplyUntilFrame(RunningGame& game) {
  std::string line;
  while (pending_ == 0) {
    if (!NextLine(text_, at_, line)) return false;
    ++lineNo_;
    std::string reason;
    const std::optional<session::Command> c = session::ParseLine(line, reason);
    if (!c) return false;  // checked when read: cannot happen
    using session::CommandKind;
    switch (c->kind) {
      case CommandKind::kSeed: clock_.Set(c->seed); break;
      case CommandKind::kMove: input_.MoveTo(static_cast<int>(c->x), static_cast<int>(c->y)); break;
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
      case CommandKind::kFrames: pending_ = c->count; break;
      case CommandKind::kRestore: try { RestoreSnapshot(game, snapshots_.at(c->file));
        } catch (const media::GameError& e) {
          throw media::GameError(path_ + ": line " + std::to_string(lineNo_) + ": " + c->file +
                                 ": " + e.what());
        }
        break;
      // Watching writes nothing and prints nothing: the pictures the player saved, snapshots
      // saved and the simulator's tables are left out. The player's wish for less motion is
      // the watcher's own system's, not the recording's.
      case CommandKind::kShot:
      case CommandKind::kSave:
      case CommandKind::kPieces:
      case CommandKind::kParticles:
      case CommandKind::kMotion:
      case CommandKind::kNone: break;
    }
  }
  return true;
}

}  // namespace tamsor::app
