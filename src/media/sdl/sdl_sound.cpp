// sdl_sound.cpp: the sound bank on SDL2_mixer: one reserved channel for each looped sound,
// a growing list of voices (mixer channels) for each of the others.
#include "media/sdl/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace tamsor::sdl {

namespace {

// The mixer's volume for the game's mix level (media::kMixVolume).
constexpr int kMixVolume = static_cast<int>(MIX_MAX_VOLUME * media::kMixVolume);
constexpr int kSounds = media::kSoundCount;
constexpr int kGrowBy = 8;  // channels added at a time once every voice is busy
}  // namespace

struct SdlSoundBank::Impl {
  bool subsystem = false;  // we initialised SDL's audio subsystem
  bool open = false;       // the mixer is open
  std::array<Mix_Chunk*, kSounds> chunks{};
  std::array<bool, kSounds> looped{};
  std::array<int, kSounds> loopChannel{};        // the reserved channel of a looped sound
  std::array<std::vector<int>, kSounds> voices;  // channels of a one-shot sound, oldest first
  std::array<int, kMaxChannels> owner{};         // sound a channel belongs to, -1 for none
  std::array<std::uint64_t, kMaxChannels> startedAt{};  // start count when it last started
  std::uint64_t starts = 0;
  int channels = 0;    // channels the mixer has
  int firstVoice = 0;  // channels below it are reserved for the looped sounds
  int nextUnused = 0;  // lowest channel not given to any sound yet

  bool Playable(int index) const {
    return open && index >= 0 && index < kSounds && chunks[index] != nullptr;
  }

  // A new channel for sound `index`: an unused one, growing the mixer when there is none,
  // and at the cap the channel whose voice started longest ago, taken from its sound.
  int NewVoice(int index) {
    if (nextUnused >= channels && channels < kMaxChannels) {
      int want = channels + kGrowBy < kMaxChannels ? channels + kGrowBy : kMaxChannels;
      channels = Mix_AllocateChannels(want);
    }
    int channel = -1;
    if (nextUnused < channels) {
      channel = nextUnused++;
    } else {
      for (int c = firstVoice; c < channels; ++c) {
        if (channel < 0 || startedAt[c] < startedAt[channel]) channel = c;
      }
      if (channel < 0) return -1;
      std::vector<int>& old = voices[owner[channel]];
      for (std::size_t i = 0; i < old.size(); ++i) {
        if (old[i] == channel) {
          old.erase(old.begin() + static_cast<long>(i));
          break;
        }
      }
    }
    owner[channel] = index;
    voices[index].push_back(channel);
    return channel;
  }
};

SdlSoundBank::SdlSoundBank() : SdlSoundBank(media::kEmbeddedSounds) {}

SdlSoundBank::SdlSoundBank(const media::EmbeddedSound (&sounds)[media::kSoundCount])
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.owner.fill(-1);
  // Audio alone: initialised together with video, a failing audio driver would take the
  // window down with it. Without a device the game simply runs silent.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  m.subsystem = true;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.subsystem = false;
    return;
  }
  m.open = true;
  // The mixer's settings outlive a close: set each one this bank depends on.
  Mix_MasterVolume(kMixVolume);

  int loopedCount = 0;
  for (int i = 0; i < kSounds; ++i) {
    m.looped[i] = sounds[i].looped;
    if (m.looped[i]) m.loopChannel[i] = loopedCount++;
  }
  m.channels = Mix_AllocateChannels(loopedCount + kGrowBy);
  Mix_ReserveChannels(loopedCount);
  Mix_Volume(-1, MIX_MAX_VOLUME);
  m.firstVoice = loopedCount;
  m.nextUnused = loopedCount;

  for (int i = 0; i < kSounds; ++i) {
    const media::EmbeddedSound& s = sounds[i];
    if (s.data == nullptr || s.size == 0 || s.size > static_cast<std::size_t>(INT_MAX)) continue;
    SDL_RWops* rw = SDL_RWFromConstMem(s.data, static_cast<int>(s.size));
    // A recording the mixer can't read stays silent; the others still play.
    if (rw != nullptr) m.chunks[i] = Mix_LoadWAV_RW(rw, 1);
  }
}

SdlSoundBank::~SdlSoundBank() {
  Impl& m = *impl_;
  if (m.open) {
    Mix_HaltChannel(-1);
    for (Mix_Chunk*& chunk : m.chunks) {
      if (chunk != nullptr) Mix_FreeChunk(chunk);
      chunk = nullptr;
    }
    Mix_CloseAudio();
  }
  if (m.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSoundBank::PlaySound(int index) {
  Impl& m = *impl_;
  if (!m.Playable(index)) return;
  if (m.looped[index]) {
    // The music has a single voice: starting it again restarts it, it never doubles.
    const int channel = m.loopChannel[index];
    Mix_HaltChannel(channel);
    Mix_PlayChannel(channel, m.chunks[index], -1);
    return;
  }
  int channel = -1;
  for (int v : m.voices[index]) {
    if (Mix_Playing(v) == 0) {
      channel = v;
      break;
    }
  }
  if (channel < 0) channel = m.NewVoice(index);
  if (channel < 0) return;
  m.startedAt[channel] = ++m.starts;
  // Replaces whatever the channel still played (only when the cap forced a take-over).
  Mix_PlayChannel(channel, m.chunks[index], 0);
}

void SdlSoundBank::StopSound(int index) {
  Impl& m = *impl_;
  if (!m.open || index < 0 || index >= kSounds) return;
  if (m.looped[index]) Mix_HaltChannel(m.loopChannel[index]);
  for (int v : m.voices[index]) Mix_HaltChannel(v);
}

void SdlSoundBank::SetMuted(bool muted) {
  // The master volume scales every channel; the voices go on playing underneath, so the
  // music is where it would have been when the window comes back to the front.
  if (impl_->open) Mix_MasterVolume(muted ? 0 : kMixVolume);
}

bool SdlSoundBank::Ready() const {
  if (!impl_->open) return false;
  for (Mix_Chunk* chunk : impl_->chunks) {
    if (chunk == nullptr) return false;
  }
  return true;
}

bool SdlSoundBank::SoundReady(int index) const { return impl_->Playable(index); }

int SdlSoundBank::VoiceCount(int index) const {
  const Impl& m = *impl_;
  if (!m.Playable(index)) return 0;
  return m.looped[index] ? 1 : static_cast<int>(m.voices[index].size());
}

int SdlSoundBank::PlayingVoices(int index) const {
  const Impl& m = *impl_;
  if (!m.Playable(index)) return 0;
  if (m.looped[index]) return Mix_Playing(m.loopChannel[index]) != 0 ? 1 : 0;
  int playing = 0;
  for (int v : m.voices[index]) playing += Mix_Playing(v) != 0 ? 1 : 0;
  return playing;
}

int SdlSoundBank::ChannelCount() const { return impl_->open ? impl_->channels : 0; }

}  // namespace tamsor::sdl
