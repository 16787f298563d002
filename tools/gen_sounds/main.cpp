// main.cpp: STUB synthesizer, replaced by the real recordings.
#include <filesystem>
#include <fstream>
int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::filesystem::create_directories(argv[1]);
  std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path());
  std::ofstream out(argv[2]);
  out << "#include \"media/sdl/embedded_sounds.h\"\nnamespace tamsor::sdl {\n"
         "static const unsigned char kEmpty[1] = {0};\n"
         "const EmbeddedSound kEmbeddedSounds[9] = {\n";
  for (int i = 0; i < 9; ++i) out << "  {\"\", kEmpty, 0, " << (i == 8 ? "true" : "false") << "},\n";
  out << "};\n}\n";
  return 0;
}
