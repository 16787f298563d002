// make_puzzle_main.cpp: tamsor-make-puzzle INPUT TITLE [OUTPUT.dxg]: a player's PNG or JPEG
// picture made into a puzzle list the game can load in place of puzzle0.dxg or puzzle1.dxg.
// Without OUTPUT it goes into the player's own folder in place of the first picture.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "media/data_files.h"
#include "media/game_error.h"
#include "puzzle_making/puzzle.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(
        stderr,
        "usage: tamsor-make-puzzle INPUT.png|INPUT.jpg TITLE [OUTPUT.dxg]\n"
        "Makes a 108-piece puzzle of the picture, titled TITLE on the menu. Without\n"
        "OUTPUT it replaces the first picture in the player's own folder\n"
        "($XDG_DATA_HOME/tamsor-game/data, by default ~/.local/share/tamsor-game/data).\n");
    return 2;
  }
  try {
    std::string output;
    if (argc == 4) {
      output = argv[3];
    } else {
      const std::string dir = tamsor::media::PlayerDataDir();
      if (dir.empty())
        throw tamsor::media::GameError("No folder of your own to write to: HOME is not set");
      std::filesystem::create_directories(dir);
      output = dir + "/puzzle0.dxg";
    }
    tamsor::puzzle_making::MakePuzzleFile(argv[1], argv[2], output);
    if (argc == 3) std::printf("%s\n", output.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamsor-make-puzzle: %s\n", e.what());
    return 1;
  }
  return 0;
}
