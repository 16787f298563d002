// options.h: the game's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamsor::session {

struct GameOptions {
  bool help = false;
  // Where --record writes the session; "" when not recording.
  std::string recordPath;
};

// Reads the arguments after the program's name. Returns nothing and says why in `error` when
// an option is unknown or lacks its value.
std::optional<GameOptions> ParseGameOptions(const std::vector<std::string>& args,
                                            std::string& error);

// The text --help prints.
std::string GameUsage(const std::string& program);

}  // namespace tamsor::session
