// synth_voices.cpp: ringing modes, gliding tones and noise bursts for the recipes.
#include "synth_voices.h"

#include <algorithm>
#include <cmath>

namespace tamsor::synth {

namespace {
long ToSample(double seconds, int rate) {
  // Rounds to the nearest sample, so a time computed a hair under a whole sample does not lose
  // one.
  return static_cast<long>(std::floor(seconds * rate + 0.5));
}
}  // namespace

void AddMode(std::vector<double>& x, int rate, long start, double hz, double tau, double amp,
             long length) {
  const long size = static_cast<long>(x.size());
  long end = length < 0 ? size : std::min(size, start + length);
  // A mode at or above half the rate would alias to a false lower pitch, so it is left out
  // silently. A negative start also adds nothing, unlike in the two functions below.
  if (start < 0 || hz <= 0.0 || hz >= rate / 2.0) return;
  const double w = kTwoPi * hz / rate;
  const double r = Exp(-1.0 / (tau * rate));
  const double c = 2.0 * r * Cos(w);
  const double rr = r * r;
  double y0 = 0.0;               // amp r^n sin(w n) at n
  double y1 = amp * r * Sin(w);  // ... at n + 1
  for (long i = start; i < end; ++i) {
    x[i] += y0;
    // Each sample follows from the two before it, so Sin, Cos and Exp are needed only for the
    // setup.
    double y2 = c * y1 - rr * y0;
    y0 = y1;
    y1 = y2;
  }
}

void AddGlide(std::vector<double>& x, int rate, double startSeconds, double seconds, double fromHz,
              double toHz, double glideTau, double attack, double tau, double amp, double second) {
  const long start = ToSample(startSeconds, rate);
  const long count = ToSample(seconds, rate);
  const long size = static_cast<long>(x.size());
  const double glide = Exp(-1.0 / (glideTau * rate));
  const double decay = Exp(-1.0 / (tau * rate));
  double hz = fromHz;
  double phase = 0.0;  // in turns
  double level = amp;
  for (long n = 0; n < count && start + n < size; ++n) {
    // Samples before the start of x are not written, but pitch, phase and level still advance
    // through them.
    if (start + n >= 0) {
      double t = static_cast<double>(n) / rate;
      double v = Sin(kTwoPi * phase) + second * Sin(2.0 * kTwoPi * phase);
      x[start + n] += level * RaisedCosine(t, attack) * v;
    }
    // Phase is summed step by step because the pitch keeps changing. Dropping whole turns keeps it
    // small and leaves the octave continuous, since one turn here is two turns there.
    phase += hz / rate;
    phase -= std::floor(phase);
    hz = toHz + (hz - toHz) * glide;
    level *= decay;
  }
}

void AddNoiseBurst(std::vector<double>& x, int rate, Rng& rng, Biquad filter, double startSeconds,
                   double seconds, double attack, double tau, double amp) {
  const long start = ToSample(startSeconds, rate);
  const long count = ToSample(seconds, rate);
  const long size = static_cast<long>(x.size());
  const double decay = Exp(-1.0 / (tau * rate));
  double level = amp;
  for (long n = 0; n < count && start + n < size; ++n) {
    double t = static_cast<double>(n) / rate;
    // The envelope shapes the noise before the filter. A draw is made even for samples before x
    // begins, and the filter is this call's own copy.
    double v = filter.Process(rng.Bipolar() * level * RaisedCosine(t, attack));
    if (start + n >= 0) x[start + n] += v;
    level *= decay;
  }
}

}  // namespace tamsor::synth
