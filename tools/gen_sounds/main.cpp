// main.cpp: tamsor-gen-sounds WAVDIR OUT.cpp: synthesizes the nine recordings, writes them as
// WAV files for listening and as a C++ source that puts their bytes into the game.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "synth.h"

namespace {

namespace fs = std::filesystem;
using tamsor::media::kRecordings;

struct WriteError {
  std::string message;
};

// Writes through a temporary file and a rename, so a failed run never leaves half a file
// that a later build would take for finished.
void WriteFile(const fs::path& path, const std::string& bytes) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw WriteError{path.string() + ": cannot create: " + std::strerror(errno)};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw WriteError{path.string() + ": cannot write: " + std::strerror(errno)};
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) throw WriteError{path.string() + ": cannot replace: " + ec.message()};
}

void MakeDirectory(const fs::path& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw WriteError{dir.string() + ": cannot create folder: " + ec.message()};
}

// The bytes as a C array: decimal, 24 to a line.
void AppendArray(std::string& source, const char* name, const std::vector<std::uint8_t>& bytes) {
  source += "const unsigned char ";
  source += name;
  // Appended piece by piece: GCC 12 warns (-Wrestrict) about "[" + std::string, wrongly.
  source += '[';
  source += std::to_string(bytes.size());
  source += "] = {\n";
  char number[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(number, sizeof number, "%u,", static_cast<unsigned>(bytes[i]));
    source += number;
    source += (i % 24 == 23 || i + 1 == bytes.size()) ? '\n' : ' ';
  }
  source += "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tamsor-gen-sounds WAVDIR OUT.cpp\n");
    return 2;
  }
  try {
    const fs::path wavDir = argv[1];
    const fs::path outCpp = argv[2];
    MakeDirectory(wavDir);
    MakeDirectory(outCpp.parent_path());

    std::string source =
        "// embedded_sounds.cpp: the nine recordings as bytes; written by tamsor-gen-sounds at\n"
        "// build time, not by hand.\n"
        "#include \"media/embedded_sounds.h\"\n\n"
        "namespace tamsor::media {\n\nnamespace {\n\n";
    std::string table = "const EmbeddedSound kEmbeddedSounds[kSoundCount] = {\n";
    for (std::size_t i = 0; i < kRecordings.size(); ++i) {
      const std::vector<std::uint8_t> wav = tamsor::synth::Synthesize(i);
      WriteFile(wavDir / kRecordings[i].fileName, std::string(wav.begin(), wav.end()));
      const std::string name = "kRecording" + std::to_string(i);
      AppendArray(source, name.c_str(), wav);
      source += "\n";
      table += "    {\"" + std::string(kRecordings[i].name) + "\", " + name + ", sizeof " + name +
               ", " + (kRecordings[i].looped ? "true" : "false") + "},\n";
    }
    source += "}  // namespace\n\n" + table + "};\n\n}  // namespace tamsor::media\n";
    WriteFile(outCpp, source);
  } catch (const WriteError& e) {
    std::fprintf(stderr, "tamsor-gen-sounds: %s\n", e.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamsor-gen-sounds: %s\n", e.what());
    return 1;
  }
  return 0;
}
