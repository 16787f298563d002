// synth.cpp: the recordings' table, the finish they share, and the WAV layout.
#include "synth.h"

#include <stdexcept>
#include <string>

#include "synth_dsp.h"
#include "synth_recipes.h"

namespace tamsor::synth {

namespace {

using media::kRecordings;
using media::kSoundCount;

using Recipe = std::vector<double> (*)(int rate, int frames);

struct Finish {
  Recipe recipe;
  // Peak level below full scale. The short effects peak at -3 dB; the long, dense ones sit
  // lower so that, heard over the same stretch, their loudness (RMS) matches the effects.
  double peakDb;
};

// By sound, in media::SoundIndex order.
const std::array<Finish, kSoundCount> kFinishes = {{
    {MakeHarp, -3.0},
    {MakeClick, -3.0},
    {MakeShutterOpen, -3.0},
    {MakeShutterClose, -4.0},
    {MakePickUp, -5.0},  // a near-pure tone: loud for its peak
    {MakeSnap, -3.0},
    {MakeReturn, -9.0},  // a sustained pure tone, and it should be the softest of all
    {MakeApplause, -4.0},
    {MakeMusicLoop, -5.0},  // plays under everything else, and mixed voices add up
}};

}  // namespace

std::vector<std::int16_t> SynthesizeSamples(std::size_t index) {
  if (index >= kRecordings.size()) throw std::out_of_range("no recording " + std::to_string(index));
  const media::Recording& info = kRecordings[index];
  const int frames = static_cast<int>(info.dataBytes / 2);
  std::vector<double> x = kFinishes[index].recipe(info.sampleRate, frames);
  if (!info.looped) {
    // A one-shot may be cut off or end by itself: either way it ends on silence, and it
    // carries no offset that would thump when a voice starts or stops.
    RemoveDc(x, info.sampleRate);
    FadeEdges(x, 0, info.sampleRate / 200);
  }
  return ToPcm(x, kFinishes[index].peakDb);
}

std::vector<std::uint8_t> WavFile(const std::vector<std::int16_t>& samples, int sampleRate) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(kWavHeaderBytes + dataBytes);
  auto tag = [&](const char* four) { out.insert(out.end(), four, four + 4); };
  auto u16 = [&](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  tag("RIFF");
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(sampleRate));
  u32(static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
  u16(2);                                           // bytes per frame
  u16(16);                                          // bits per sample
  tag("data");
  u32(dataBytes);
  for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
  return out;
}

std::vector<std::uint8_t> Synthesize(std::size_t index) {
  return WavFile(SynthesizeSamples(index), kRecordings.at(index).sampleRate);
}

}  // namespace tamsor::synth
