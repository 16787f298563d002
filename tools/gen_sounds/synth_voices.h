// synth_voices.h: sound-making pieces the recipes share: ringing modes, gliding tones,
// noise bursts.
#pragma once

#include <vector>

#include "synth_dsp.h"

namespace tamsor::synth {

// Adds amp * e^(-t/tau) * sin(2 pi hz t) from sample `start` on, for `length` samples (to
// the end when length < 0). A struck or plucked body rings in such modes; made by a
// two-pole recursion, so it costs two multiplications a sample.
void AddMode(std::vector<double>& x, int rate, long start, double hz, double tau, double amp,
             long length = -1);

// Adds a tone whose pitch glides exponentially from `fromHz` to `toHz` (time constant
// `glideTau` seconds), with amplitude amp * e^(-t/tau) after an attack of `attack` seconds,
// for `seconds`. `second` is the weight of the octave above.
void AddGlide(std::vector<double>& x, int rate, double startSeconds, double seconds, double fromHz,
              double toHz, double glideTau, double attack, double tau, double amp,
              double second = 0.0);

// Adds filtered noise with amplitude amp * e^(-t/tau) after an attack of `attack` seconds,
// for `seconds`.
void AddNoiseBurst(std::vector<double>& x, int rate, Rng& rng, Biquad filter, double startSeconds,
                   double seconds, double attack, double tau, double amp);

}  // namespace tamsor::synth
