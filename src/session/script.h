// script.h: the script language of a session: one command a line, '#' comments. tamsor-sim
// reads it (ParseLine); the game's recorder and the soak write it (FormatCommand), so the one
// format is defined here, beside the parser, in the session layer that both programs use.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace tamsor::session {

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
  kParticles,
  kSave,
  kRestore,
  kMotion
};

struct Command {
  CommandKind kind = CommandKind::kNone;  // kNone: a blank or comment line
  std::uint64_t seed = 0;                 // seed: the clock's value from now on
  std::int64_t x = 0;                     // move: where the cursor goes
  std::int64_t y = 0;
  std::int64_t count = 0;  // frames: how many run
  bool up = false;         // key: the scroll-up key (else scroll-down)
  bool on = false;         // key, focus; motion: reduced
  std::string file = {};   // shot, save, restore

  bool operator==(const Command&) const = default;
};

// The limits a line must keep to: coordinates may lie anywhere, outside the window too, but
// within 32-bit pixels; a seed is a signed 64-bit count; one line runs at most kMaxFrameRun.
inline constexpr std::int64_t kCoordLimit = 1'000'000'000;
inline constexpr std::uint64_t kMaxSeed = INT64_MAX;
inline constexpr std::int64_t kMaxFrameRun = 100'000'000;

// Parses one line. On a bad line returns nullopt and sets `error` to the reason.
std::optional<Command> ParseLine(const std::string& line, std::string& error);

// The line (without its newline) that ParseLine reads back as `c`; "" for kNone. `c` must keep
// the limits above, and a file name (shot, save, restore) must be one word.
std::string FormatCommand(const Command& c);

}  // namespace tamsor::session
