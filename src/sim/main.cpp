// main.cpp: tamsor-sim: runs a script (a file, or standard input) against the real game.
//
// A script file named here may have come from someone else (a recording attached to a bug
// report), so its `shot` lines may only name bare files in the working folder; that is checked
// before any frame runs. A script on standard input is the caller's own and may name any path.
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "sim/simulator.h"

namespace {

// A script from a pipe (`tamsor-sim <(gunzip < s.gz)`) can be read only once: it is kept in
// memory for its two readings, up to this size (a twenty-minute recording is about a megabyte).
constexpr std::size_t kMaxPipedScript = 256u << 20;

int RunFile(const char* path) {
  std::ifstream script(path);
  if (!script) {
    std::cerr << "cannot open script \"" << path << "\"\n";
    return tamsor::sim::Simulator::kScriptError;
  }
  struct stat st {};
  std::istringstream piped;
  std::ifstream check;
  std::istream* run = &script;
  std::istream* first = &check;
  if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
    check.open(path);
  } else {
    std::string text;
    char buffer[65536];
    while (script.read(buffer, sizeof buffer) || script.gcount() > 0) {
      text.append(buffer, static_cast<std::size_t>(script.gcount()));
      if (text.size() > kMaxPipedScript) {
        std::cerr << "script \"" << path << "\" is longer than " << (kMaxPipedScript >> 20)
                  << " MiB\n";
        return tamsor::sim::Simulator::kScriptError;
      }
    }
    piped.str(text);
    check.close();
    first = &piped;
    run = &piped;
  }
  const std::string refused = tamsor::sim::CheckShotNames(*first);
  if (!refused.empty()) {
    std::cerr << refused << '\n';
    return tamsor::sim::Simulator::kScriptError;
  }
  if (run == &piped) {
    piped.clear();
    piped.seekg(0);
  }
  tamsor::sim::Simulator sim(std::cout, std::cerr);
  return sim.Run(*run);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: tamsor-sim [SCRIPT]\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  if (argc == 2) return RunFile(argv[1]);
  tamsor::sim::Simulator sim(std::cout, std::cerr);
  return sim.Run(std::cin);
}
