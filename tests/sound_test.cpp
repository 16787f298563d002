// sound_test.cpp: the nine recordings (layout, determinism, the music's loop join, levels)
// and the SDL2_mixer sound bank on the dummy and disk audio drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/embedded_sounds.h"
#include "media/sdl/sdl_sound.h"
#include "synth.h"

namespace {

using tamsor::media::EmbeddedSound;
using tamsor::media::kEmbeddedSounds;
using tamsor::sdl::SdlSoundBank;
using namespace tamsor::media;  // the sound names

struct Expected {
  const char* name;
  int rate;
  std::uint32_t dataBytes;
  bool looped;
};

// The recordings the game was timed around.
const Expected kExpected[kSoundCount] = {
    {"Harfa", 22050, 50200, false},
    {"Kliknuti", 22050, 6768, false},
    {"Otevreni", 22050, 18760, false},
    {"Zavreni", 22050, 27896, false},
    {"TahnutiStart", 22050, 8364, false},
    {"tahnutiKonec", 22050, 8838, false},
    {"", 22050, 5294, false},
    {"PotleskVelky", 22050, 151004, false},
    {"Smycka", 44100, 529920, true},
};

std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::string Tag(const std::uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

void ExpectCanonicalWav(const std::uint8_t* wav, std::size_t size, const Expected& e) {
  ASSERT_EQ(size, 44u + e.dataBytes);
  EXPECT_EQ(Tag(wav), "RIFF");
  EXPECT_EQ(U32(wav + 4), 36u + e.dataBytes);
  EXPECT_EQ(Tag(wav + 8), "WAVE");
  EXPECT_EQ(Tag(wav + 12), "fmt ");
  EXPECT_EQ(U32(wav + 16), 16u);
  EXPECT_EQ(U16(wav + 20), 1);  // PCM
  EXPECT_EQ(U16(wav + 22), 1);  // mono
  EXPECT_EQ(U32(wav + 24), static_cast<std::uint32_t>(e.rate));
  EXPECT_EQ(U32(wav + 28), static_cast<std::uint32_t>(2 * e.rate));
  EXPECT_EQ(U16(wav + 32), 2);
  EXPECT_EQ(U16(wav + 34), 16);
  EXPECT_EQ(Tag(wav + 36), "data");
  EXPECT_EQ(U32(wav + 40), e.dataBytes);
}

std::vector<std::int16_t> Samples(const EmbeddedSound& s) {
  std::vector<std::int16_t> out((s.size - 44) / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(U16(s.data + 44 + 2 * i));
  return out;
}

double Db(double amplitude) { return 20.0 * std::log10(amplitude / 32768.0); }

TEST(SoundRecordings, EmbeddedAndSynthesizedFilesHaveTheCanonicalLayout) {
  for (int i = 0; i < kSoundCount; ++i) {
    SCOPED_TRACE("recording " + std::to_string(i));
    const Expected& e = kExpected[i];
    const EmbeddedSound& s = kEmbeddedSounds[i];
    EXPECT_STREQ(s.name, e.name);
    EXPECT_EQ(s.looped, e.looped);
    ExpectCanonicalWav(s.data, s.size, e);

    const auto& info = kRecordings[i];
    EXPECT_STREQ(info.name, e.name);
    EXPECT_EQ(info.sampleRate, e.rate);
    EXPECT_EQ(info.dataBytes, e.dataBytes);
    EXPECT_EQ(info.looped, e.looped);
  }
}

// The library run twice in this process, and the generator's run at build time (another
// binary), give the same bytes.
TEST(SoundRecordings, SameBytesOnEveryRun) {
  for (std::size_t i = 0; i < kRecordings.size(); ++i) {
    SCOPED_TRACE("recording " + std::to_string(i));
    const std::vector<std::uint8_t> first = tamsor::synth::Synthesize(i);
    ExpectCanonicalWav(first.data(), first.size(), kExpected[i]);
    EXPECT_TRUE(first == tamsor::synth::Synthesize(i));
    const EmbeddedSound& s = kEmbeddedSounds[i];
    EXPECT_TRUE(std::equal(first.begin(), first.end(), s.data, s.data + s.size));
  }
  EXPECT_THROW(tamsor::synth::SynthesizeSamples(kSoundCount), std::out_of_range);
}

// Below full scale with headroom, no offset, sounding at comparable strength (the loudest
// tenth of a second of each), and every one-shot starts and ends on silence so a voice
// never clicks when it starts or is cut.
TEST(SoundRecordings, LevelsAreCleanAndComparable) {
  for (int i = 0; i < kSoundCount; ++i) {
    SCOPED_TRACE("recording " + std::to_string(i));
    const std::vector<std::int16_t> s = Samples(kEmbeddedSounds[i]);
    int peak = 0;
    double sum = 0.0;
    std::vector<double> energy(s.size() + 1, 0.0);
    for (std::size_t k = 0; k < s.size(); ++k) {
      peak = std::max(peak, std::abs(static_cast<int>(s[k])));
      sum += s[k];
      energy[k + 1] = energy[k] + static_cast<double>(s[k]) * s[k];
    }
    const std::size_t window = static_cast<std::size_t>(kExpected[i].rate / 10);
    double loudest = 0.0;
    for (std::size_t k = 0; k + window <= s.size(); k += window / 10) {
      loudest = std::max(loudest, (energy[k + window] - energy[k]) / static_cast<double>(window));
    }
    EXPECT_LE(Db(peak), -2.9);
    EXPECT_GE(Db(peak), -10.0);
    EXPECT_LT(std::fabs(sum / s.size()), 0.002 * 32768);
    EXPECT_GE(Db(std::sqrt(loudest)), -24.0);
    EXPECT_LE(Db(std::sqrt(loudest)), -12.0);
    if (!kExpected[i].looped) {
      EXPECT_EQ(s.front(), 0);
      EXPECT_EQ(s.back(), 0);
    }
  }
}

// Across the join the music looks like any other point of it: the step from its last
// sample to its first is no bigger than a typical step inside, and neither is the bend.
TEST(SoundRecordings, MusicLoopJoinsWithoutAClick) {
  const std::vector<std::int16_t> s = Samples(kEmbeddedSounds[kSoundMusic]);
  const std::size_t n = s.size();
  ASSERT_EQ(n, 264960u);
  std::vector<int> steps, bends;
  for (std::size_t k = 0; k + 2 < n; ++k) {
    steps.push_back(std::abs(s[k + 1] - s[k]));
    bends.push_back(std::abs(s[k + 2] - 2 * s[k + 1] + s[k]));
  }
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                   steps.end());
  std::nth_element(bends.begin(), bends.begin() + static_cast<std::ptrdiff_t>(bends.size() / 2),
                   bends.end());
  const int medianStep = steps[steps.size() / 2];
  const int medianBend = bends[bends.size() / 2];
  const int seamStep = s[0] - s[n - 1];
  const int seamBend = (s[0] - s[n - 1]) - (s[n - 1] - s[n - 2]);
  EXPECT_LE(std::abs(seamStep), medianStep);
  EXPECT_LE(std::abs(seamBend), medianBend);
  EXPECT_LE(std::abs((s[1] - s[0]) - (s[0] - s[n - 1])), medianBend);
}

// Sets an environment variable for the lifetime of the object, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class SoundBank : public ::testing::Test {
 protected:
  ScopedEnv driver_{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(SoundBank, OverlappingStartsAreHeardTogether) {
  SdlSoundBank bank;
  ASSERT_TRUE(bank.Ready());
  bank.PlaySound(kSoundClick);
  bank.PlaySound(kSoundClick);
  EXPECT_EQ(bank.VoiceCount(kSoundClick), 2);
  EXPECT_EQ(bank.PlayingVoices(kSoundClick), 2);
  bank.StopSound(kSoundClick);
  EXPECT_EQ(bank.PlayingVoices(kSoundClick), 0);
}

TEST_F(SoundBank, AFinishedOrStoppedVoiceIsReused) {
  SdlSoundBank bank;
  ASSERT_TRUE(bank.Ready());
  bank.PlaySound(kSoundClick);
  ASSERT_TRUE(
      WaitUntil([&] { return bank.PlayingVoices(kSoundClick) == 0; }, 3000));  // 0.153 s long
  bank.PlaySound(kSoundClick);
  EXPECT_EQ(bank.VoiceCount(kSoundClick), 1);
  EXPECT_EQ(bank.PlayingVoices(kSoundClick), 1);
  bank.StopSound(kSoundClick);
  bank.PlaySound(kSoundClick);
  EXPECT_EQ(bank.VoiceCount(kSoundClick), 1);
  EXPECT_EQ(bank.PlayingVoices(kSoundClick), 1);
}

// After a burst the sound keeps as many voices as ever played at once, and reuses them.
TEST_F(SoundBank, ABurstGrowsTheVoicesAndLaterStartsReuseThem) {
  SdlSoundBank bank;
  ASSERT_TRUE(bank.Ready());
  for (int k = 0; k < 20; ++k) bank.PlaySound(kSoundApplause);  // 3.4 s each: all still playing
  EXPECT_EQ(bank.VoiceCount(kSoundApplause), 20);
  EXPECT_EQ(bank.PlayingVoices(kSoundApplause), 20);
  EXPECT_GE(bank.ChannelCount(), 21);
  bank.StopSound(kSoundApplause);
  EXPECT_EQ(bank.PlayingVoices(kSoundApplause), 0);
  for (int k = 0; k < 5; ++k) bank.PlaySound(kSoundApplause);
  EXPECT_EQ(bank.VoiceCount(kSoundApplause), 20);
  EXPECT_EQ(bank.PlayingVoices(kSoundApplause), 5);
}

TEST_F(SoundBank, MusicRestartsInsteadOfDoublingAndSurvivesAFlood) {
  SdlSoundBank bank;
  ASSERT_TRUE(bank.Ready());
  bank.StopSound(kSoundMusic);  // not playing: nothing happens
  bank.PlaySound(kSoundMusic);
  bank.PlaySound(kSoundMusic);
  EXPECT_EQ(bank.VoiceCount(kSoundMusic), 1);
  EXPECT_EQ(bank.PlayingVoices(kSoundMusic), 1);
  for (int k = 0; k < 30; ++k) bank.PlaySound(kSoundApplause);
  EXPECT_EQ(bank.PlayingVoices(kSoundMusic), 1);
  bank.PlaySound(kSoundApplause);  // the win's applause plays over the music
  EXPECT_EQ(bank.PlayingVoices(kSoundMusic), 1);
  bank.StopSound(kSoundMusic);
  EXPECT_EQ(bank.PlayingVoices(kSoundMusic), 0);
  EXPECT_EQ(bank.PlayingVoices(kSoundApplause), 31);
  bank.StopSound(kSoundMusic);
}

// Voices don't grow without end: at the cap the oldest voice is taken over.
TEST_F(SoundBank, ChannelsStopGrowingAtTheCap) {
  SdlSoundBank bank;
  ASSERT_TRUE(bank.Ready());
  const int cap = SdlSoundBank::kMaxChannels;
  bank.PlaySound(kSoundMusic);
  for (int k = 0; k < cap + 40; ++k) bank.PlaySound(kSoundApplause);
  EXPECT_EQ(bank.ChannelCount(), cap);
  EXPECT_EQ(bank.VoiceCount(kSoundApplause), cap - 1);
  EXPECT_EQ(bank.PlayingVoices(kSoundApplause), cap - 1);
  EXPECT_EQ(bank.PlayingVoices(kSoundMusic), 1);
  bank.PlaySound(kSoundClick);
  EXPECT_EQ(bank.VoiceCount(kSoundClick), 1);
  EXPECT_EQ(bank.PlayingVoices(kSoundClick), 1);
  EXPECT_EQ(bank.VoiceCount(kSoundApplause), cap - 2);
}

TEST_F(SoundBank, MutedSoundsKeepPlaying) {
  SdlSoundBank bank;
  ASSERT_TRUE(bank.Ready());
  bank.PlaySound(kSoundMusic);
  bank.SetMuted(true);
  bank.PlaySound(kSoundClick);
  EXPECT_EQ(bank.PlayingVoices(kSoundClick), 1);
  EXPECT_TRUE(WaitUntil([&] { return bank.PlayingVoices(kSoundClick) == 0; }, 3000));
  EXPECT_EQ(bank.PlayingVoices(kSoundMusic), 1);
  bank.SetMuted(false);
  EXPECT_EQ(bank.PlayingVoices(kSoundMusic), 1);
}

TEST_F(SoundBank, NoUsableDeviceMeansSilenceAndNoErrors) {
  {
    ScopedEnv broken("SDL_AUDIODRIVER", "nosuch");
    SdlSoundBank bank;
    EXPECT_FALSE(bank.Ready());
    EXPECT_EQ(bank.ChannelCount(), 0);
    for (int i = 0; i < kSoundCount; ++i) {
      bank.PlaySound(i);
      bank.StopSound(i);
      EXPECT_FALSE(bank.SoundReady(i));
      EXPECT_EQ(bank.VoiceCount(i), 0);
    }
    bank.SetMuted(true);
    bank.SetMuted(false);
  }
  SdlSoundBank working;  // nothing was left half open
  EXPECT_TRUE(working.Ready());
}

TEST_F(SoundBank, AnUnreadableRecordingIsSilentAndTheOthersPlay) {
  static const unsigned char kJunk[64] = {'R', 'I', 'F', 'F', 56, 0, 0, 0, 'W', 'A', 'V', 'E'};
  EmbeddedSound sounds[kSoundCount];
  std::copy(std::begin(kEmbeddedSounds), std::end(kEmbeddedSounds), sounds);
  sounds[kSoundShutterClose] = {"Zavreni", kJunk, sizeof kJunk, false};
  sounds[kSoundSnap] = {"tahnutiKonec", nullptr, 0, false};
  SdlSoundBank bank(sounds);
  EXPECT_FALSE(bank.Ready());
  for (int i : {kSoundShutterClose, kSoundSnap}) {
    EXPECT_FALSE(bank.SoundReady(i));
    bank.PlaySound(i);
    bank.StopSound(i);
    EXPECT_EQ(bank.VoiceCount(i), 0);
  }
  bank.PlaySound(kSoundClick);
  bank.PlaySound(kSoundMusic);
  EXPECT_EQ(bank.PlayingVoices(kSoundClick), 1);
  EXPECT_EQ(bank.PlayingVoices(kSoundMusic), 1);
}

// Through the disk driver: what the bank plays reaches the output (a raw S16 stereo file
// at 44.1 kHz, written in real time), and nothing does while muted.
int PeakOfPlaying(int sound, bool muted, const std::string& file) {
  std::filesystem::remove(file);
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv path("SDL_DISKAUDIOFILE", file.c_str());
    SdlSoundBank bank;
    if (!bank.Ready()) return -1;
    bank.SetMuted(muted);
    bank.PlaySound(sound);
    if (!WaitUntil([&] { return bank.PlayingVoices(sound) == 0; }, 3000)) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the last buffer out
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  if (bytes.size() < 44100) return -3;  // at least a quarter second of stereo frames
  int peak = 0;
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + k);
    peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(U16(p)))));
  }
  return peak;
}

TEST(SoundBankDisk, PlayedSoundsReachTheOutputAndMutedOnesDoNot) {
  // Sound 5 peaks 3 dB below full scale, 23197, and the mix runs at three quarters of full
  // volume: about 17400; resampling may overshoot it a little.
  const int heard = PeakOfPlaying(kSoundSnap, false, "sound_test_heard.raw");
  EXPECT_GT(heard, 15000);
  EXPECT_LT(heard, 19500);
  EXPECT_EQ(PeakOfPlaying(kSoundSnap, true, "sound_test_muted.raw"), 0);
}

}  // namespace
