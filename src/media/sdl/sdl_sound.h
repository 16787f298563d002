// sdl_sound.h: the sound bank on SDL2_mixer, playing the recordings the executable carries.
#pragma once

#include <memory>

#include "media/sound.h"

namespace tamsor::sdl {

class SdlSoundBank : public media::SoundBank {
 public:
  // Opens the audio device and loads the nine recordings. With no usable device every call
  // later does nothing, and nothing is reported. SDL must not be initialised for audio yet.
  SdlSoundBank();
  ~SdlSoundBank() override;
  SdlSoundBank(const SdlSoundBank&) = delete;
  SdlSoundBank& operator=(const SdlSoundBank&) = delete;

  void PlaySound(int index) override;
  void StopSound(int index) override;

  // While the game's window is not in front its sounds go on playing but are not heard.
  void SetMuted(bool muted);
  // True when the device opened and the recordings were loaded.
  bool Ready() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tamsor::sdl
