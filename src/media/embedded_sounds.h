// embedded_sounds.h: the nine recordings carried inside the game (made at build time by
// tools/gen_sounds); the desktop plays them through SDL_mixer, the page through Web Audio.
#pragma once

#include <cstddef>

#include "media/sound.h"

namespace tamsor::media {

struct EmbeddedSound {
  const char* name;           // the recording's name ("" for the one without a name)
  const unsigned char* data;  // a complete RIFF WAVE file
  std::size_t size;
  bool looped;
};

// By sound index: entry i is the recording of media::kRecordings[i].
extern const EmbeddedSound kEmbeddedSounds[kSoundCount];

}  // namespace tamsor::media
