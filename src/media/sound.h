// sound.h: the sound bank: nine recordings, started and stopped by index.
#pragma once

namespace tamsor::media {

// Sound indices and names as the game's sound list holds them.
enum SoundIndex : int {
  kHarfa = 0,         // harp: the placing aid placed a piece
  kKliknuti = 1,      // click: toolbar button, picture choice
  kOtevreni = 2,      // the shutter opens
  kZavreni = 3,       // the shutter closes
  kTahnutiStart = 4,  // a piece is picked up
  kTahnutiKonec = 5,  // a piece snaps into its place
  kReturnToTray = 6,  // a piece goes back to the tray (the recording has no name)
  kPotleskVelky = 7,  // applause: the last piece
  kSmycka = 8,        // the music loop
  kSoundCount = 9,
};

class SoundBank {
 public:
  virtual ~SoundBank() = default;
  // Starts sound `index`; never waits, never reports an error.
  virtual void PlaySound(int index) = 0;
  // Silences every voice of sound `index`; never reports an error.
  virtual void StopSound(int index) = 0;
};

}  // namespace tamsor::media
