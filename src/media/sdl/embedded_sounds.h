// embedded_sounds.h: the nine recordings carried inside the executable (made at build time).
#pragma once

#include <cstddef>

namespace tamsor::sdl {

struct EmbeddedSound {
  const char* name;            // the recording's name ("" for the one without a name)
  const unsigned char* data;   // a complete RIFF WAVE file
  std::size_t size;
  bool looped;
};

extern const EmbeddedSound kEmbeddedSounds[9];

}  // namespace tamsor::sdl
