// embedded_sounds.h: the nine recordings carried inside the executable (made at build time).
#pragma once

#include <cstddef>

#include "media/sound.h"

namespace tamsor::sdl {

struct EmbeddedSound {
  const char* name;           // the recording's name ("" for the one without a name)
  const unsigned char* data;  // a complete RIFF WAVE file
  std::size_t size;
  bool looped;
};

// By sound index: entry i is the recording of media::kRecordings[i].
extern const EmbeddedSound kEmbeddedSounds[media::kSoundCount];

}  // namespace tamsor::sdl
