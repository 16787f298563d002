// applause.cpp: sound 7, the crowd applauding the finished picture.
#include "synth_dsp.h"
#include "synth_recipes.h"
#include "synth_voices.h"

namespace tamsor::synth {

// Four dozen people clap, each with their own hands (the pitch and ring of a clap), their
// own pace and their own loudness (near or far). They join in over the first third of a
// second and drop out one by one after two seconds, so the applause swells, holds and thins
// out by itself rather than being cut.
std::vector<double> MakeApplause(int rate, int frames) {
  std::vector<double> x(frames, 0.0);
  Rng rng(0x506F746C65736Bull);
  const int people = 48;
  for (int p = 0; p < people; ++p) {
    const double hands = rng.Range(700.0, 2600.0);
    const double q = rng.Range(1.2, 3.0);
    const double ring = rng.Range(0.005, 0.012);
    const double level = rng.Range(0.4, 1.0);
    const double pace = rng.Range(3.6, 5.8);  // claps per second
    const double far = rng.Range(2500.0, 9000.0);
    double t = rng.Range(0.0, 0.35);
    const double stop = rng.Range(1.9, 3.25);
    while (t < stop) {
      Biquad clap = Biquad::BandPass(rate, hands * rng.Range(0.92, 1.08), q);
      std::vector<double> one(static_cast<std::size_t>(0.06 * rate), 0.0);
      AddNoiseBurst(one, rate, rng, clap, 0.0, 0.06, 0.0004, ring, level * rng.Range(0.7, 1.0));
      Biquad air = Biquad::LowPass(rate, far, 0.7);
      for (double& v : one) v = air.Process(v);
      MixInto(x, one, static_cast<long>(t * rate), 1.0);
      t += rng.Range(0.85, 1.15) / pace;
    }
  }
  SoftLimit(x, 1.6);
  const int tail = rate / 3;
  for (int i = 0; i < tail; ++i) x[frames - 1 - i] *= RaisedCosine(i, tail);
  return x;
}

}  // namespace tamsor::synth
