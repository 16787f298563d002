// script.h: the simulator's script language: one command a line, '#' comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tamsor::sim {

enum class CommandKind {
  kNone,
  kSeed,
  kMove,
  kPress,
  kRelease,
  kKey,
  kFocus,
  kFrames,
  kShot,
  kPieces,
  kParticles
};

struct Command {
  CommandKind kind = CommandKind::kNone;  // kNone: a blank or comment line
  std::int64_t a = 0;                     // seed value, x, frame count
  std::int64_t b = 0;                     // y
  bool up = false;                        // key: the scroll-up key (else scroll-down)
  bool on = false;                        // key, focus
  std::string file;                       // shot
};

// Parses one line. On a bad line returns nullopt and sets `error` to the reason.
std::optional<Command> ParseLine(const std::string& line, std::string& error);

}  // namespace tamsor::sim
