// options.cpp: reading the game's command line, and its help from the table of options.
#include "session/options.h"

#include <algorithm>

#include "media/display.h"
#include "media/game_error.h"

namespace tamsor::session {

namespace {

// The value of --record: absent, empty or an option (a file named like an option would be
// taken by mistake: `--record --help` records nothing into "--help").
bool RecordPathOk(const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "--record needs a file name";
    return false;
  }
  if (value[0] == '-') {
    error = "--record needs a file name, not the option '" + media::Echo(value) +
            "' (for a file of that name write ./" + media::Echo(value) + ")";
    return false;
  }
  return true;
}

}  // namespace

std::optional<GameOptions> ParseGameOptions(const std::vector<std::string>& args,
                                            std::string& error) {
  GameOptions options;
  const std::string recordEquals = "--record=";
  const std::string watchEquals = "--watch=";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--fresh") {
      options.fresh = true;
    } else if (a == "--record") {
      const std::string value = i + 1 < args.size() ? args[++i] : std::string();
      if (!RecordPathOk(value, error)) return std::nullopt;
      options.recordPath = value;
    } else if (a == "--watch") {
      // The file may be left out: the next argument is it only when it is no option.
      options.watch = true;
      if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
        options.watchPath = args[++i];
      }
    } else if (a.rfind(watchEquals, 0) == 0) {
      options.watch = true;
      options.watchPath = a.substr(watchEquals.size());
      if (options.watchPath.empty()) {
        error = "--watch= needs a file name";
        return std::nullopt;
      }
    } else if (a.rfind(recordEquals, 0) == 0) {
      // Here the value is whatever follows the '=', a leading '-' included.
      options.recordPath = a.substr(recordEquals.size());
      if (options.recordPath.empty()) {
        error = "--record needs a file name";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + media::Echo(a) + "'";
      return std::nullopt;
    }
  }
  if (options.watch && (!options.recordPath.empty() || options.fresh)) {
    error = "--watch plays a recording: it cannot be given with --record or --fresh";
    return std::nullopt;
  }
  return options;
}

std::string GameUsage(const std::string& program) {
  std::string synopsis;
  std::string options;
  for (const OptionHelp& o : kGameOptions) {
    std::string left = "  ";
    if (*o.shortName != '\0') left += std::string(o.shortName) + ", ";
    left += o.longName;
    if (*o.value != '\0') left += std::string(" ") + o.value;
    left.resize(std::max<std::size_t>(left.size() + 2, 20), ' ');
    options += left + o.what + "\n";
    if (*o.value != '\0') synopsis += std::string(" [") + o.longName + " " + o.value + "]";
  }
  std::string keys;
  for (const KeyHelp& k : kGameKeys) {
    std::string left = std::string("  ") + k.keys[0];
    if (k.keys[1] != nullptr) left += std::string(", ") + k.keys[1];
    left.resize(std::max<std::size_t>(left.size() + 2, 20), ' ');
    keys += left + k.what + "\n";
  }
  std::string usage = "Usage: " + media::Echo(program) + synopsis + "\n";
  usage += media::kGameTitle;
  usage += ", a jigsaw puzzle.\n\n";
  usage += options;
  usage += "\nKeys in the game's window:\n";
  usage += keys;
  return usage;
}

}  // namespace tamsor::session
