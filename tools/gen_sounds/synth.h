// synth.h: the game's nine recordings, made from code: their table and the synthesizer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamsor::synth {

struct RecordingInfo {
  const char* name;       // the recording's own name ("" for sound 6, which has none)
  const char* fileName;   // the WAV file the generator writes for listening
  int sampleRate;         // Hz; mono, 16 bits per sample
  std::size_t dataBytes;  // size of the "data" chunk
  bool looped;            // only the music loop
};

constexpr std::size_t kRecordingCount = 9;
constexpr std::size_t kWavHeaderBytes = 44;

// Lengths are the recordings' own, to the byte: the game's timings were made around them.
extern const std::array<RecordingInfo, kRecordingCount> kRecordings;

// The samples of recording `index` (0..8), exactly dataBytes / 2 of them. The same bytes
// on every run: fixed seeds, no clock, arithmetic that no library or processor can vary.
std::vector<std::int16_t> SynthesizeSamples(std::size_t index);

// A complete canonical RIFF WAVE file: 44 bytes of header, PCM, mono, 16-bit.
std::vector<std::uint8_t> WavFile(const std::vector<std::int16_t>& samples, int sampleRate);

// SynthesizeSamples wrapped as a WAV file.
std::vector<std::uint8_t> Synthesize(std::size_t index);

}  // namespace tamsor::synth
