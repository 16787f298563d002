// make_puzzle_main.cpp: tamsor-make-puzzle INPUT TITLE OUTPUT.dxg: a player's PNG or JPEG
// picture made into a puzzle list the game can load in place of puzzle0.dxg or puzzle1.dxg.
#include <cstdio>
#include <exception>

#include "picture_load.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: tamsor-make-puzzle INPUT.png|INPUT.jpg TITLE OUTPUT.dxg\n"
                 "Makes a 108-piece puzzle of the picture, titled TITLE on the menu.\n");
    return 2;
  }
  try {
    tamsor::art::MakePuzzleFile(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamsor-make-puzzle: %s\n", e.what());
    return 1;
  }
  return 0;
}
