// sdl_sound.h: the sound bank on SDL2_mixer, playing the recordings the executable carries.
#pragma once

#include <memory>

#include "media/embedded_sounds.h"
#include "media/sound.h"

namespace tamsor::sdl {

// SDL_mixer keeps its mixer in globals: one bank at a time per process.
class SdlSoundBank : public media::SoundBank {
 public:
  // Opens the audio device and loads the nine recordings. With no usable device every call
  // later does nothing, and nothing is reported. SDL must not be initialised for audio yet.
  SdlSoundBank();
  // The same with other recordings (tests use it to feed a broken one).
  explicit SdlSoundBank(const media::EmbeddedSound (&sounds)[media::kSoundCount]);
  ~SdlSoundBank() override;
  SdlSoundBank(const SdlSoundBank&) = delete;
  SdlSoundBank& operator=(const SdlSoundBank&) = delete;

  void PlaySound(int index) override;
  void StopSound(int index) override;

  // While the game's window is not in front its sounds go on playing but are not heard.
  void SetMuted(bool muted);
  // True when the device opened and the recordings were loaded.
  bool Ready() const;

  // For tests: whether sound `index` was loaded, how many voices (mixer channels) it has
  // been given so far, how many of them play now, and the mixer's channel count.
  bool SoundReady(int index) const;
  int VoiceCount(int index) const;
  int PlayingVoices(int index) const;
  int ChannelCount() const;

  // The mixer's channels never grow beyond the game's voice cap (media::kMaxVoices); past it
  // a new start takes over the voice that started longest ago.
  static constexpr int kMaxChannels = media::kMaxVoices;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tamsor::sdl
