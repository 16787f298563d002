// synth.h: the game's nine recordings, made from code: their table and the synthesizer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/sound.h"

namespace tamsor::synth {

// The recordings' names, files, rates and lengths are the game's table, media::kRecordings.
constexpr std::size_t kWavHeaderBytes = 44;

// The samples of the recording of sound `index` (0 to media::kSoundCount - 1), exactly dataBytes /
// 2 of them. The same bytes on every run: fixed seeds, no clock, arithmetic that no library or
// processor can vary.
std::vector<std::int16_t> SynthesizeSamples(std::size_t index);

// A complete canonical RIFF WAVE file: 44 bytes of header, PCM, mono, 16-bit.
std::vector<std::uint8_t> WavFile(const std::vector<std::int16_t>& samples, int sampleRate);

// SynthesizeSamples wrapped as a WAV file.
std::vector<std::uint8_t> Synthesize(std::size_t index);

}  // namespace tamsor::synth
