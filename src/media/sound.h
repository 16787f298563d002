// sound.h: the game's sounds by name, the recording each one plays, and the sound bank that
// starts and stops them by index.
#pragma once

#include <array>
#include <cstddef>

namespace tamsor::media {

// The sounds, by the index the sound bank takes.
enum SoundIndex : int {
  kSoundHarp = 0,          // the placing aid placed a piece
  kSoundClick = 1,         // toolbar button, picture choice
  kSoundShutterOpen = 2,   // the shutter opens
  kSoundShutterClose = 3,  // the shutter closes
  kSoundPickUp = 4,        // a piece is picked up
  kSoundSnap = 5,          // a piece snaps into its place
  kSoundReturn = 6,        // a piece goes back to the tray
  kSoundApplause = 7,      // the last piece
  kSoundMusic = 8,         // the music loop
};
inline constexpr int kSoundCount = 9;

// The mix, the same on every platform (the desktop's mixer, the page's Web Audio). At most
// this many voices sound at once; past it a new start takes over the voice that started
// longest ago.
inline constexpr int kMaxVoices = 256;
// Voices are added without limiting: the shutter, the music, a pick-up and a click together
// pass full scale. The whole mix runs a quarter below full (about -2.5 dB), which keeps such
// moments clean.
inline constexpr double kMixVolume = 0.75;

// The recording a sound plays. Names and lengths are the recordings' own, to the byte: the
// game's timings were made around them.
struct Recording {
  SoundIndex sound;
  const char* name;       // as the game's sound list holds it ("" for the one without a name)
  const char* fileName;   // the WAV file the sound generator writes for listening
  int sampleRate;         // Hz; mono, 16 bits per sample
  std::size_t dataBytes;  // size of the "data" chunk
  bool looped;            // only the music loop
};

inline constexpr std::array<Recording, kSoundCount> kRecordings = {{
    {kSoundHarp, "Harfa", "0_Harfa.wav", 22050, 50200, false},
    {kSoundClick, "Kliknuti", "1_Kliknuti.wav", 22050, 6768, false},
    {kSoundShutterOpen, "Otevreni", "2_Otevreni.wav", 22050, 18760, false},
    {kSoundShutterClose, "Zavreni", "3_Zavreni.wav", 22050, 27896, false},
    {kSoundPickUp, "TahnutiStart", "4_TahnutiStart.wav", 22050, 8364, false},
    {kSoundSnap, "tahnutiKonec", "5_tahnutiKonec.wav", 22050, 8838, false},
    {kSoundReturn, "", "6_return.wav", 22050, 5294, false},
    {kSoundApplause, "PotleskVelky", "7_PotleskVelky.wav", 22050, 151004, false},
    {kSoundMusic, "Smycka", "8_Smycka.wav", 44100, 529920, true},
}};

// The table is indexed by sound: entry i plays sound i.
constexpr bool RecordingsInSoundOrder() {
  for (int i = 0; i < kSoundCount; ++i)
    if (kRecordings[static_cast<std::size_t>(i)].sound != i) return false;
  return true;
}
static_assert(RecordingsInSoundOrder(), "kRecordings must list the sounds in index order");

class SoundBank {
 public:
  virtual ~SoundBank() = default;
  // Starts sound `index`; never waits, never reports an error.
  virtual void PlaySound(int index) = 0;
  // Silences every voice of sound `index`; never reports an error.
  virtual void StopSound(int index) = 0;
};

}  // namespace tamsor::media
