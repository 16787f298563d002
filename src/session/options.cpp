// options.cpp: reading the game's command line.
#include "session/options.h"

namespace tamsor::session {

std::optional<GameOptions> ParseGameOptions(const std::vector<std::string>& args,
                                            std::string& error) {
  GameOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--record") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "--record needs a file name";
        return std::nullopt;
      }
      options.recordPath = args[++i];
    } else if (a.rfind("--record=", 0) == 0 && a.size() > 9) {
      options.recordPath = a.substr(9);
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return options;
}

std::string GameUsage(const std::string& program) {
  return "Usage: " + program +
         " [--record FILE]\n"
         "Tamsor Game 2004, a jigsaw puzzle.\n"
         "\n"
         "  --record FILE  write the session to FILE as it is played; tamsor-sim FILE replays it\n"
         "  -h, --help     show this help and exit\n"
         "\n"
         "In the game: F12 saves a picture of the game in your pictures folder.\n";
}

}  // namespace tamsor::session
