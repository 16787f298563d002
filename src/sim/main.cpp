// main.cpp: tamsor-sim: runs a script (a file, or standard input) against the real game.
#include <fstream>
#include <iostream>

#include "sim/simulator.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: tamsor-sim [SCRIPT]\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  tamsor::sim::Simulator sim(std::cout, std::cerr);
  if (argc == 2) {
    std::ifstream script(argv[1]);
    if (!script) {
      std::cerr << "cannot open script \"" << argv[1] << "\"\n";
      return 2;
    }
    return sim.Run(script);
  }
  return sim.Run(std::cin);
}
