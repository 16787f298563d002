// dmath.h: repeatable maths for the artwork: sine, exponent, noise and a seeded generator.
//
// The image lists must come out byte for byte the same from every build, the sanitizer
// build included. Library sin/exp may differ in the last bit between versions and the
// compiler may fold them differently from the run time, so the artwork uses only
// + - * / and sqrt (exactly rounded everywhere) and builds the rest from them here.
#pragma once

#include <cmath>
#include <cstdint>

namespace tamsor::puzzle_making {

constexpr double kPi = 3.14159265358979323846;

inline double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
inline double Clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double SmoothStep(double e0, double e1, double x) {
  double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}

// Sine by reduction to [-pi/2, pi/2] and an odd Taylor polynomial (error below 1e-9).
inline double Sin(double x) {
  double k = std::floor(x / (2.0 * kPi) + 0.5);
  x -= k * (2.0 * kPi);  // now in [-pi, pi]
  if (x > kPi / 2.0) x = kPi - x;
  if (x < -kPi / 2.0) x = -kPi - x;
  double x2 = x * x;
  double term = x, sum = x;
  for (int n = 1; n <= 9; ++n) {
    term = -term * x2 / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}
inline double Cos(double x) { return Sin(x + kPi / 2.0); }

// e^x by halving into a small range, a Taylor series and squaring back.
inline double Exp(double x) {
  if (x < -60.0) return 0.0;
  if (x > 60.0) x = 60.0;
  int halvings = 0;
  while (x > 0.125 || x < -0.125) {
    x *= 0.5;
    ++halvings;
  }
  double term = 1.0, sum = 1.0;
  for (int n = 1; n <= 10; ++n) {
    term = term * x / n;
    sum += term;
  }
  for (int i = 0; i < halvings; ++i) sum *= sum;
  return sum;
}

// a^b for a > 0, through a series for the logarithm.
inline double Log(double a) {
  if (a <= 0.0) return -1e300;
  int e = 0;
  while (a > 1.5) {
    a *= 0.5;
    ++e;
  }
  while (a < 0.75) {
    a *= 2.0;
    --e;
  }
  double y = (a - 1.0) / (a + 1.0), y2 = y * y, term = y, sum = 0.0;
  for (int n = 1; n < 40; n += 2) {
    sum += term / n;
    term *= y2;
  }
  return 2.0 * sum + e * 0.69314718055994530942;
}
inline double Pow(double a, double b) { return a <= 0.0 ? 0.0 : Exp(b * Log(a)); }

// A small seeded generator (SplitMix64): the same seed always gives the same artwork.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  int Int(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

// Hash of integer lattice points, for noise.
inline std::uint32_t Hash3(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h *= 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x165667B1u;
  h ^= h >> 13;
  return h;
}
inline double HashUnit(int x, int y, std::uint32_t seed) {
  return static_cast<double>(Hash3(x, y, seed) >> 8) * (1.0 / 16777216.0);
}

// Smooth value noise in [0, 1].
inline double ValueNoise(double x, double y, std::uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * tx * (tx * (tx * 6.0 - 15.0) + 10.0);
  ty = ty * ty * ty * (ty * (ty * 6.0 - 15.0) + 10.0);
  double a = HashUnit(ix, iy, seed), b = HashUnit(ix + 1, iy, seed);
  double c = HashUnit(ix, iy + 1, seed), d = HashUnit(ix + 1, iy + 1, seed);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

// Fractal sum of value noise, roughly in [0, 1].
inline double Fbm(double x, double y, int octaves, std::uint32_t seed) {
  double sum = 0.0, amp = 0.5, norm = 0.0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * ValueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
    norm += amp;
    amp *= 0.5;
    x = x * 2.03 + 17.1;
    y = y * 2.01 + 3.7;
  }
  return sum / norm;
}

}  // namespace tamsor::puzzle_making
