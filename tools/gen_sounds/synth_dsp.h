// synth_dsp.h: the small signal kit the recordings are made with: sine and exp of our own,
// a seeded noise source, filters, envelopes and the final scaling to 16-bit samples.
#pragma once

#include <cstdint>
#include <vector>

namespace tamsor::synth {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Sine, cosine and exp built from + - * / and floor only. The C library's versions may pick
// a different code path on another processor (and the compiler may fold them at build
// time), so the recordings would not come out byte for byte the same everywhere.
double Sin(double x);
double Cos(double x);
double Exp(double x);
// Natural logarithm, for x > 0.
double Log(double x);
// base to the power exponent, for base > 0.
double Pow(double base, double exponent);
// 2 to the power x.
double Pow2(double x);
// Equal-tempered pitch of a MIDI note number (69 is A at 440 Hz).
double NoteHz(double note);
// Decibels to a linear gain.
double DbToGain(double db);

// A fixed-seed generator (splitmix64): the same seed gives the same noise on every machine.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in [0, 1).
  double Uniform();
  // Uniform in [lo, hi).
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // Uniform in [-1, 1).
  double Bipolar() { return 2.0 * Uniform() - 1.0; }

 private:
  std::uint64_t state_;
};

// A second-order filter section (the usual audio cookbook forms).
class Biquad {
 public:
  static Biquad LowPass(double rate, double hz, double q);
  static Biquad HighPass(double rate, double hz, double q);
  // Band-pass with 0 dB gain at the centre.
  static Biquad BandPass(double rate, double hz, double q);
  double Process(double x);
  // Keeps the running state, takes another shape (for a swept filter).
  void Retune(const Biquad& shape);

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Rises from 0 to 1 along half a cosine over `length` samples (1 beyond, 0 before 0).
double RaisedCosine(double t, double length);

// Adds `from` into `to` starting at sample `at`; what falls outside `to` is dropped.
void MixInto(std::vector<double>& to, const std::vector<double>& from, long at, double gain);

// Removes a constant offset with a gentle high-pass (about 10 Hz), in one pass.
void RemoveDc(std::vector<double>& x, double rate);

// Fades the first and last `samples` samples to and from silence along half a cosine.
void FadeEdges(std::vector<double>& x, int fadeIn, int fadeOut);

// Rounds off the tallest peaks of a dense sound (many overlapping hits) so it can sit as
// loud as the others without a few coincidences setting its level: the signal is scaled to
// a peak of `drive`, then bent by v / sqrt(1 + v^2).
void SoftLimit(std::vector<double>& x, double drive);

// Scales so the largest magnitude lands at `peakDb` below full scale and rounds to 16 bits
// (halves away from zero, explicitly, so no rounding mode can change a sample).
std::vector<std::int16_t> ToPcm(const std::vector<double>& x, double peakDb);

}  // namespace tamsor::synth
