// synth_dsp.cpp: the signal kit behind the recordings (see synth_dsp.h).
#include "synth_dsp.h"

#include <algorithm>
#include <cmath>

namespace tamsor::synth {

namespace {
constexpr double kHalfPi = kPi / 2.0;
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLn10 = 2.30258509299404568402;
}  // namespace

double Sin(double x) {
  // Bring x into [-pi, pi], then fold into [-pi/2, pi/2], where the Taylor series to the
  // 13th power is within 6e-8 of the truth: far below the 16-bit step.
  double turns = std::floor(x / kTwoPi + 0.5);
  double r = x - turns * kTwoPi;
  // Sine is symmetric about pi/2, so this reflection keeps the value: r = 2.0 becomes 1.1416,
  // which has the same sine. The other branch mirrors about -pi/2.
  if (r > kHalfPi) {
    r = kPi - r;
  } else if (r < -kHalfPi) {
    r = -kPi - r;
  }
  double r2 = r * r;
  // Horner's scheme from 1/13! down to 1 in powers of r2; the odd factor r comes in at the end.
  double p = 1.0 / 6227020800.0;
  p = p * r2 - 1.0 / 39916800.0;
  p = p * r2 + 1.0 / 362880.0;
  p = p * r2 - 1.0 / 5040.0;
  p = p * r2 + 1.0 / 120.0;
  p = p * r2 - 1.0 / 6.0;
  p = p * r2 + 1.0;
  return r * p;
}

double Cos(double x) { return Sin(x + kHalfPi); }

double Exp(double x) {
  // Clamping at 700 keeps large input from overflowing to infinity; far below zero the result is
  // simply 0.
  if (x < -700.0) return 0.0;
  if (x > 700.0) x = 700.0;
  // e^x = 2^k * e^r with |r| <= ln2/2; the series to r^13 is exact to double precision.
  double k = std::floor(x / kLn2 + 0.5);
  double r = x - k * kLn2;
  double p = 1.0;
  // Works from the inside out, 1 + r/1 * (1 + r/2 * (1 + r/3 ...)), so no factorials are needed.
  for (int n = 13; n >= 1; --n) p = 1.0 + p * r / n;
  return std::ldexp(p, static_cast<int>(k));
}

double Log(double x) {
  // Zero, negatives and NaN all end here. Exp(-745) is 0, so Pow(0, 1) gives 0.
  if (!(x > 0.0)) return -745.0;
  // x = m * 2^e with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh(s), s = (m-1)/(m+1), |s| < 0.172.
  int e = 0;
  double m = std::frexp(x, &e);
  // frexp gives m in [0.5, 1); doubling the low part centres m on 1, where s is small. x = 1
  // arrives as 0.5 * 2^1, becomes m = 1, e = 0 and gives exactly 0.
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    e -= 1;
  }
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double p = 0.0;
  for (int n = 21; n >= 1; n -= 2) p = p * s2 + 1.0 / n;
  return 2.0 * s * p + e * kLn2;
}

double Pow(double base, double exponent) { return Exp(exponent * Log(base)); }

double Pow2(double x) { return Exp(x * kLn2); }

// Twelve notes double the frequency: note 60 is 440 * 2^(-9/12), about 261.6 Hz.
double NoteHz(double note) { return 440.0 * Pow2((note - 69.0) / 12.0); }

double DbToGain(double db) { return Exp(db * kLn10 / 20.0); }

std::uint64_t Rng::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly; scaled by 2^-53 they reach at most 1 - 2^-53, never 1.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

namespace {
struct Shape {
  double cosw, alpha;
};
Shape ShapeOf(double rate, double hz, double q) {
  double w = kTwoPi * hz / rate;
  return {Cos(w), Sin(w) / (2.0 * q)};
}
}  // namespace

Biquad Biquad::LowPass(double rate, double hz, double q) {
  Shape s = ShapeOf(rate, hz, q);
  double a0 = 1.0 + s.alpha;
  Biquad f;
  // Dividing by a0 here lets Process take the output's own coefficient as 1.
  f.b0_ = (1.0 - s.cosw) / 2.0 / a0;
  f.b1_ = (1.0 - s.cosw) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2.0 * s.cosw / a0;
  f.a2_ = (1.0 - s.alpha) / a0;
  return f;
}

Biquad Biquad::HighPass(double rate, double hz, double q) {
  Shape s = ShapeOf(rate, hz, q);
  double a0 = 1.0 + s.alpha;
  Biquad f;
  f.b0_ = (1.0 + s.cosw) / 2.0 / a0;
  // b1 cancels b0 + b2, so a constant input settles to zero output.
  f.b1_ = -(1.0 + s.cosw) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2.0 * s.cosw / a0;
  f.a2_ = (1.0 - s.alpha) / a0;
  return f;
}

Biquad Biquad::BandPass(double rate, double hz, double q) {
  Shape s = ShapeOf(rate, hz, q);
  double a0 = 1.0 + s.alpha;
  Biquad f;
  f.b0_ = s.alpha / a0;
  f.b1_ = 0.0;
  f.b2_ = -s.alpha / a0;
  f.a1_ = -2.0 * s.cosw / a0;
  f.a2_ = (1.0 - s.alpha) / a0;
  return f;
}

double Biquad::Process(double x) {
  // The history shifts oldest first below: x2_ must take x1_ before x1_ is overwritten, and
  // likewise for y.
  double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

void Biquad::Retune(const Biquad& shape) {
  b0_ = shape.b0_;
  b1_ = shape.b1_;
  b2_ = shape.b2_;
  a1_ = shape.a1_;
  a2_ = shape.a2_;
}

double RaisedCosine(double t, double length) {
  // Tested before the length, so a zero length still gives 0 at t = 0 and 1 from there on, with no
  // division by zero.
  if (t <= 0.0) return 0.0;
  if (t >= length) return 1.0;
  return 0.5 - 0.5 * Cos(kPi * t / length);
}

void MixInto(std::vector<double>& to, const std::vector<double>& from, long at, double gain) {
  long size = static_cast<long>(to.size());
  for (long i = 0; i < static_cast<long>(from.size()); ++i) {
    long j = at + i;
    if (j >= 0 && j < size) to[j] += gain * from[i];
  }
}

void RemoveDc(std::vector<double>& x, double rate) {
  double pole = 1.0 - kTwoPi * 10.0 / rate;
  double previousIn = 0.0, previousOut = 0.0;
  for (double& v : x) {
    // v is a reference into x, so the raw input must be saved in previousIn before v is
    // overwritten.
    double out = v - previousIn + pole * previousOut;
    previousIn = v;
    previousOut = out;
    v = out;
  }
}

void FadeEdges(std::vector<double>& x, int fadeIn, int fadeOut) {
  int n = static_cast<int>(x.size());
  for (int i = 0; i < fadeIn && i < n; ++i) x[i] *= RaisedCosine(i, fadeIn);
  for (int i = 0; i < fadeOut && i < n; ++i) x[n - 1 - i] *= RaisedCosine(i, fadeOut);
}

void SoftLimit(std::vector<double>& x, double drive) {
  double peak = 0.0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  // Silence or an empty signal has no peak to divide by.
  if (peak == 0.0) return;
  for (double& v : x) {
    // With drive 2 the peak becomes 0.894 and a sample at half the peak 0.707, so a 2:1 ratio
    // shrinks to about 1.26:1.
    const double d = v * drive / peak;
    v = d / std::sqrt(1.0 + d * d);
  }
}

std::vector<std::int16_t> ToPcm(const std::vector<double>& x, double peakDb) {
  double peak = 0.0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  std::vector<std::int16_t> pcm(x.size(), 0);
  if (peak == 0.0) return pcm;
  double gain = DbToGain(peakDb) * 32767.0 / peak;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double v = x[i] * gain;
    // Negatives are rounded by magnitude, so 2.5 gives 3 and -2.5 gives -3.
    double r = v >= 0.0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5);
    pcm[i] = static_cast<std::int16_t>(std::clamp(r, -32767.0, 32767.0));
  }
  return pcm;
}

}  // namespace tamsor::synth
