// script.cpp: reading and writing script lines.
#include "session/script.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace tamsor::session {

namespace {

// Turns script text into Command values and back. ParseLine cuts the comment, splits the rest into
// words and picks a branch by the first word; each branch checks the argument count before it
// reads an argument, using ParseInt and ParseOnOff for values. FormatCommand goes the other way,
// one case per kind. No state is kept between lines, so each line stands alone.
bool ParseInt(const std::string& word, std::int64_t min, std::int64_t max, std::int64_t& out) {
  std::int64_t value = 0;
  const char* first = word.data();
  const char* last = word.data() + word.size();
  // from_chars takes a minus sign but no plus, so "+5" needs its sign skipped to read as 5.
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // The number must fill the whole word: "12x" stops at the x and is refused, as are an empty word
  // and a value too big for 64 bits. `out` changes only on success.
  if (ec != std::errc() || ptr != last || first == last || value < min || value > max) return false;
  out = value;
  return true;
}

bool ParseOnOff(const std::string& word, bool& out) {
  if (word == "on") {
    out = true;
    return true;
  }
  if (word == "off") {
    out = false;
    return true;
  }
  return false;
}

}  // namespace

std::optional<Command> ParseLine(const std::string& rawLine, std::string& error) {
  // With no '#', find gives npos and substr keeps the whole line. A '#' inside a word cuts there
  // too, so "shot a#b" names the file "a".
  std::string line = rawLine.substr(0, rawLine.find('#'));
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  Command c;
  // A blank or comment line is a success of kind kNone, not an error; nullopt is kept for bad
  // lines.
  if (words.empty()) return c;
  const std::string& name = words[0];
  const std::size_t args = words.size() - 1;
  // Extra words fail as well as missing ones: "move 5" gives "'move' takes 2 arguments".
  auto expect = [&](std::size_t n) {
    if (args == n) return true;
    error = "'" + name + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
    return false;
  };
  if (name == "seed") {
    if (!expect(1)) return std::nullopt;
    std::int64_t v = 0;
    if (!ParseInt(words[1], 0, static_cast<std::int64_t>(kMaxSeed), v)) {
      error = "bad seed '" + words[1] + "'";
      return std::nullopt;
    }
    c.kind = CommandKind::kSeed;
    // The range check starts at 0, so the cast to unsigned cannot change the value.
    c.seed = static_cast<std::uint64_t>(v);
  } else if (name == "move") {
    if (!expect(2)) return std::nullopt;
    if (!ParseInt(words[1], -kCoordLimit, kCoordLimit, c.x) ||
        !ParseInt(words[2], -kCoordLimit, kCoordLimit, c.y)) {
      error = "bad coordinates '" + words[1] + " " + words[2] + "'";
      return std::nullopt;
    }
    c.kind = CommandKind::kMove;
  } else if (name == "press" || name == "release" || name == "pieces" || name == "particles") {
    if (!expect(0)) return std::nullopt;
    c.kind = name == "press"     ? CommandKind::kPress
             : name == "release" ? CommandKind::kRelease
             : name == "pieces"  ? CommandKind::kPieces
                                 : CommandKind::kParticles;
  } else if (name == "key") {
    if (!expect(2)) return std::nullopt;
    if ((words[1] != "up" && words[1] != "down") || !ParseOnOff(words[2], c.on)) {
      error = "expected 'key up|down on|off'";
      return std::nullopt;
    }
    c.kind = CommandKind::kKey;
    c.up = words[1] == "up";
  } else if (name == "focus") {
    if (!expect(1)) return std::nullopt;
    if (!ParseOnOff(words[1], c.on)) {
      error = "expected 'focus on|off'";
      return std::nullopt;
    }
    c.kind = CommandKind::kFocus;
  } else if (name == "motion") {
    if (!expect(1)) return std::nullopt;
    if (words[1] != "reduced" && words[1] != "full") {
      error = "expected 'motion reduced|full'";
      return std::nullopt;
    }
    c.kind = CommandKind::kMotion;
    c.on = words[1] == "reduced";
  } else if (name == "frames") {
    if (!expect(1)) return std::nullopt;
    // Both ends count: 0 and 100000000 pass, 100000001 is refused.
    if (!ParseInt(words[1], 0, kMaxFrameRun, c.count)) {
      error = "bad frame count '" + words[1] + "'";
      return std::nullopt;
    }
    c.kind = CommandKind::kFrames;
  } else if (name == "shot" || name == "save" || name == "restore") {
    if (!expect(1)) return std::nullopt;
    c.kind = name == "shot"   ? CommandKind::kShot
             : name == "save" ? CommandKind::kSave
                              : CommandKind::kRestore;
    // The name is kept as written and no file is touched here.
    c.file = words[1];
  } else {
    error = "unknown command '" + name + "'";
    return std::nullopt;
  }
  return c;
}

// The limits are not checked here. Fields the kind does not use are not written, so the line reads
// back as an equal Command only if those hold their defaults.
std::string FormatCommand(const Command& c) {
  const auto onOff = [](bool on) { return on ? std::string("on") : std::string("off"); };
  switch (c.kind) {
    case CommandKind::kNone: return {};
    case CommandKind::kSeed: return "seed " + std::to_string(c.seed);
    case CommandKind::kMove: return "move " + std::to_string(c.x) + ' ' + std::to_string(c.y);
    case CommandKind::kPress: return "press";
    case CommandKind::kRelease: return "release";
    case CommandKind::kKey: return std::string("key ") + (c.up ? "up " : "down ") + onOff(c.on);
    case CommandKind::kFocus: return "focus " + onOff(c.on);
    case CommandKind::kFrames: return "frames " + std::to_string(c.count);
    case CommandKind::kShot: return "shot " + c.file;
    case CommandKind::kPieces: return "pieces";
    case CommandKind::kParticles: return "particles";
    case CommandKind::kSave: return "save " + c.file;
    case CommandKind::kRestore: return "restore " + c.file;
    case CommandKind::kMotion: return c.on ? "motion reduced" : "motion full";
  }
  // Reached only when `kind` holds none of the listed values.
  return {};
}

}  // namespace tamsor::session
