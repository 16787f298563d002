// main.cpp: STUB generator, replaced by the real artwork.
#include <filesystem>
#include <fstream>
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::filesystem::create_directories(argv[1]);
  for (const char* n : {"layout.dxg", "puzzle0.dxg", "puzzle1.dxg", "Particles.dxg"})
    std::ofstream(std::filesystem::path(argv[1]) / n);
  return 0;
}
