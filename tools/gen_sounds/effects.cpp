// effects.cpp: the short recordings: harp, click, shutter open and close, pick-up, snap,
// return to the tray.
#include <cmath>

#include "synth_dsp.h"
#include "synth_recipes.h"
#include "synth_voices.h"

namespace tamsor::synth {

namespace {
long At(double seconds, int rate) { return static_cast<long>(std::floor(seconds * rate + 0.5)); }
}  // namespace

// Sound 0: a harp glissando, two octaves of C major up from middle C, the fingers speeding
// up a little towards the top, the last string left to ring.
std::vector<double> MakeHarp(int rate, int frames) {
  std::vector<double> x(frames, 0.0);
  Rng rng(0x4861726661ull);
  const int steps[] = {0, 2, 4, 5, 7, 9, 11};
  const int strings = 15;
  double onset = 0.004;
  for (int k = 0; k < strings; ++k) {
    const int note = 60 + 12 * (k / 7) + steps[k % 7];
    const double hz = NoteHz(note);
    const long start = At(onset, rate);
    const double loudness = 0.55 + 0.45 * k / (strings - 1);
    // Low strings ring longer. Plucked near one end, so the upper partials are strong at
    // first and die away faster than the fundamental.
    const double ring = 0.95 * std::sqrt(262.0 / hz);
    for (int n = 1; n <= 10; ++n) {
      if (n * hz > 0.42 * rate) break;
      const double weight = Sin(kPi * n * 0.17) / Pow(n, 1.25);
      AddMode(x, rate, start, n * hz, ring / Pow(n, 0.85), loudness * weight);
    }
    // The finger leaving the string.
    AddNoiseBurst(x, rate, rng, Biquad::BandPass(rate, 3000.0, 1.2), onset, 0.01, 0.0005, 0.002,
                  0.08 * loudness);
    onset += 0.040 - 0.012 * k / (strings - 1);
  }
  // The recording ends while the top strings still sound: let them die out over its last
  // quarter second instead of stopping dead.
  const int tail = rate / 4;
  for (int i = 0; i < tail; ++i) x[frames - 1 - i] *= RaisedCosine(i, tail);
  return x;
}

// Sound 1: a crisp button click: the press (a sharp tick with a bright little body) and,
// 60 ms later, the softer release.
std::vector<double> MakeClick(int rate, int frames) {
  std::vector<double> x(frames, 0.0);
  Rng rng(0x4B6C696Bull);
  auto tick = [&](double at, double amp, double pitch) {
    AddNoiseBurst(x, rate, rng, Biquad::HighPass(rate, 2500.0, 0.7), at, 0.006, 0.0, 0.0007,
                  0.6 * amp);
    const long start = At(at, rate);
    AddMode(x, rate, start, 3300.0 * pitch, 0.012, 0.6 * amp);
    AddMode(x, rate, start, 1850.0 * pitch, 0.02, 0.45 * amp);
    AddMode(x, rate, start, 5200.0 * pitch, 0.006, 0.3 * amp);
  };
  tick(0.002, 1.0, 1.0);
  tick(0.062, 0.35, 1.1);
  return x;
}

// Sound 2: the shutter opening: a latch lets go, air rushes with a rising pitch as the
// blades draw back, and they come to rest with a light tick.
std::vector<double> MakeShutterOpen(int rate, int frames) {
  std::vector<double> x(frames, 0.0);
  Rng rng(0x4F7465766Eull);
  Biquad low = Biquad::BandPass(rate, 350.0, 1.4);
  Biquad high = Biquad::BandPass(rate, 560.0, 2.0);
  const double sweep = 0.36;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double hz = 350.0 * Pow(3600.0 / 350.0, std::min(t / sweep, 1.0));
    low.Retune(Biquad::BandPass(rate, hz, 1.4));
    high.Retune(Biquad::BandPass(rate, 1.6 * hz, 2.0));
    const double env = RaisedCosine(t, 0.2) * (1.0 - RaisedCosine(t - 0.22, 0.19));
    const double noise = rng.Bipolar();
    x[i] = env * (low.Process(noise) + 0.6 * high.Process(noise));
  }
  AddNoiseBurst(x, rate, rng, Biquad::HighPass(rate, 2000.0, 0.7), 0.004, 0.006, 0.0, 0.0008, 0.5);
  AddMode(x, rate, At(0.004, rate), 2400.0, 0.004, 0.35);
  AddMode(x, rate, At(0.37, rate), 1700.0, 0.006, 0.22);
  AddMode(x, rate, At(0.37, rate), 2900.0, 0.004, 0.12);
  return x;
}

// Sound 3: the shutter closing: a falling rush of air, then the blades meet with a heavy
// clunk, a wooden-metallic body ringing under it, and a small bounce.
std::vector<double> MakeShutterClose(int rate, int frames) {
  std::vector<double> x(frames, 0.0);
  Rng rng(0x5A617672ull);
  const double impact = 0.2;
  Biquad air = Biquad::BandPass(rate, 3200.0, 1.3);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    if (t > impact + 0.02) break;
    const double hz = 3200.0 * Pow(500.0 / 3200.0, std::min(t / impact, 1.0));
    air.Retune(Biquad::BandPass(rate, hz, 1.3));
    const double env = RaisedCosine(t, 0.15) * (1.0 - RaisedCosine(t - impact, 0.02));
    x[i] = 0.7 * env * air.Process(rng.Bipolar());
  }
  auto hit = [&](double at, double amp) {
    AddGlide(x, rate, at, 0.6, 150.0, 70.0, 0.04, 0.001, 0.12, amp);
    const long start = At(at, rate);
    AddMode(x, rate, start, 240.0, 0.09, 0.5 * amp);
    AddMode(x, rate, start, 410.0, 0.06, 0.35 * amp);
    AddMode(x, rate, start, 780.0, 0.035, 0.25 * amp);
    AddMode(x, rate, start, 1330.0, 0.02, 0.15 * amp);
    AddNoiseBurst(x, rate, rng, Biquad::LowPass(rate, 2000.0, 0.7), at, 0.05, 0.0003, 0.006,
                  0.8 * amp);
  };
  hit(impact, 1.0);
  hit(impact + 0.075, 0.25);
  return x;
}

// Sound 4: a light pick-up: a quick rising blip, like lifting a card off the table, with a
// breath of paper.
std::vector<double> MakePickUp(int rate, int frames) {
  std::vector<double> x(frames, 0.0);
  Rng rng(0x54537461ull);
  AddGlide(x, rate, 0.0, 0.19, 380.0, 920.0, 0.03, 0.006, 0.045, 1.0, 0.2);
  AddNoiseBurst(x, rate, rng, Biquad::BandPass(rate, 4000.0, 0.8), 0.0, 0.08, 0.001, 0.012, 0.25);
  return x;
}

// Sound 5: a piece snapping into its place: a sharp snap, a short woody knock with a low
// thump under it, and a faint bright ring that says "that fits".
std::vector<double> MakeSnap(int rate, int frames) {
  std::vector<double> x(frames, 0.0);
  Rng rng(0x544B6F6Eull);
  AddNoiseBurst(x, rate, rng, Biquad::HighPass(rate, 3000.0, 0.7), 0.001, 0.008, 0.0, 0.0008, 0.5);
  const long start = At(0.001, rate);
  AddMode(x, rate, start, 1150.0, 0.03, 0.55);
  AddMode(x, rate, start, 1870.0, 0.018, 0.35);
  AddMode(x, rate, start, 2950.0, 0.007, 0.2);
  AddGlide(x, rate, 0.001, 0.19, 170.0, 110.0, 0.03, 0.001, 0.035, 0.6);
  AddMode(x, rate, At(0.004, rate), NoteHz(91), 0.07, 0.18);  // G6
  AddMode(x, rate, At(0.004, rate), NoteHz(98), 0.05, 0.1);   // D7
  return x;
}

// Sound 6: a soft return to the tray: a gentle falling swoop with a little air, no edges.
std::vector<double> MakeReturn(int rate, int frames) {
  std::vector<double> x(frames, 0.0);
  Rng rng(0x52657475ull);
  std::vector<double> tone(frames, 0.0);
  AddGlide(tone, rate, 0.0, 0.12, 640.0, 300.0, 0.05, 0.012, 10.0, 1.0, 0.15);
  Biquad air = Biquad::LowPass(rate, 1500.0, 0.7);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double env = 1.0 - RaisedCosine(t - 0.03, 0.085);
    x[i] = env * (tone[i] + 0.2 * RaisedCosine(t, 0.012) * air.Process(rng.Bipolar()));
  }
  return x;
}

}  // namespace tamsor::synth
