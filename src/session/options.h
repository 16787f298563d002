// options.h: the game's command line, and the one table of its options and keys that --help,
// the manual page (dist/tamsor-game.6) and the README are written from (a test holds them to
// it).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamsor::session {

struct GameOptions {
  bool help = false;
  // Where --record writes the session; "" when not recording.
  std::string recordPath;
  // Start with the intro whatever game was kept; the kept one stays until the next save.
  bool fresh = false;
  // --watch: play a recorded game in the window instead; `watchPath` "" for the latest
  // finished one in the state folder.
  bool watch = false;
  std::string watchPath;
};

// One option of the command line.
struct OptionHelp {
  const char* shortName;  // "" when none
  const char* longName;
  const char* value;  // "" for a switch
  const char* what;
};
inline constexpr OptionHelp kGameOptions[] = {
    {"", "--record", "FILE",
     "write the session to FILE as it is played (also --record=FILE); tamsor-sim FILE replays "
     "it"},
    {"", "--fresh", "",
     "start with the intro, not the unfinished game kept from last time (which stays until "
     "the next game is saved over it)"},
    {"", "--watch", "[FILE]",
     "play the recorded game FILE in the window (the last finished game when no FILE is "
     "given; also --watch=FILE); Space pauses, + and - change the speed, Esc ends"},
    {"-h", "--help", "", "show this help and exit"},
};

// One key of the game's window, outside the game's own controls.
struct KeyHelp {
  const char* keys[2];  // the second may be null
  const char* what;
};
inline constexpr KeyHelp kGameKeys[] = {
    {{"F11", "Alt+Enter"}, "switch between the window and full screen"},
    {{"F12", nullptr}, "save a picture of the game in your pictures folder"},
};

// Reads the arguments after the program's name. Returns nothing and says why in `error` when
// an option is unknown or lacks its value (another option in its place counts as lacking).
std::optional<GameOptions> ParseGameOptions(const std::vector<std::string>& args,
                                            std::string& error);

// The text --help prints.
std::string GameUsage(const std::string& program);

}  // namespace tamsor::session
