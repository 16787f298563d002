// music.cpp: sound 8, the cheerful music loop that plays under the game.
#include <stdexcept>

#include "synth_dsp.h"
#include "synth_recipes.h"
#include "synth_voices.h"

namespace tamsor::synth {

namespace {

// The loop is four bars of 4/4 at about 160 beats a minute: 264960 frames make exactly
// 64 sixteenths of 4140 frames, so every note starts on a whole frame and the last bar
// ends on the loop's last frame. The chords run C | Am | F | G and the G leads back into
// the C at the top, so the join is heard as the next bar, not as a seam.
constexpr int kSixteenths = 64;

struct Note {
  int at;      // sixteenth the note starts on
  int length;  // in sixteenths
  int pitch;   // MIDI note number
};

// A bouncy tune over the chords, mostly chord tones on the beats. It ends on D stepping up
// to the E that starts it again.
const Note kTune[] = {
    {0, 2, 76},  {2, 2, 79},  {4, 3, 84},  {7, 1, 83},  {8, 2, 84},  {10, 2, 79}, {12, 2, 76},
    {14, 2, 79}, {16, 3, 81}, {19, 1, 79}, {20, 2, 76}, {22, 2, 72}, {24, 4, 76}, {28, 2, 74},
    {30, 2, 76}, {32, 2, 77}, {34, 2, 81}, {36, 3, 84}, {39, 1, 81}, {40, 2, 77}, {42, 2, 81},
    {44, 2, 84}, {46, 2, 81}, {48, 2, 83}, {50, 2, 86}, {52, 2, 83}, {54, 2, 79}, {56, 2, 81},
    {58, 2, 79}, {60, 2, 77}, {62, 2, 74},
};

const int kBassRoots[4] = {48, 45, 41, 43};            // C, A, F, G
const int kBassSteps[8] = {0, 0, 12, 0, 7, 0, 12, 7};  // eighths of each bar
const int kChords[4][3] = {{60, 64, 67}, {60, 64, 69}, {60, 65, 69}, {59, 62, 67}};

// Every note is gated: it rises from silence and has fallen back to exactly silence by the
// end of its own slot, so nothing is left sounding at the join (the echo, the one thing
// that does ring across it, is folded round the loop).
void Gate(std::vector<double>& note, double attackSamples, double releaseSamples) {
  const long n = static_cast<long>(note.size());
  for (long i = 0; i < n; ++i) {
    note[i] *= RaisedCosine(static_cast<double>(i), attackSamples) *
               RaisedCosine(static_cast<double>(n - 1 - i), releaseSamples);
  }
}

class Loop {
 public:
  Loop(int rate, int frames) : rate_(rate), step_(frames / kSixteenths), frames_(frames) {}

  std::vector<double> Bus() const { return std::vector<double>(frames_, 0.0); }
  std::vector<double> Slot(int sixteenths) const {
    return std::vector<double>(static_cast<std::size_t>(step_) * sixteenths, 0.0);
  }
  long Start(int sixteenth) const { return static_cast<long>(step_) * sixteenth; }
  int rate() const { return rate_; }
  double Ms(double ms) const { return ms * rate_ / 1000.0; }

 private:
  int rate_;
  int step_;
  int frames_;
};

// A round plucked bass: bright at the pluck, mellowing as the upper harmonics die first.
void Bass(const Loop& loop, std::vector<double>& bus, int at, int length, int pitch) {
  std::vector<double> note = loop.Slot(length);
  const double hz = NoteHz(pitch);
  for (int n = 1; n <= 6; ++n) AddMode(note, loop.rate(), 0, n * hz, 0.35 / n, 1.0 / n);
  Gate(note, loop.Ms(3), loop.Ms(12));
  MixInto(bus, note, loop.Start(at), 1.0);
}

// A short electric-piano stab on the off-beat.
void Stab(const Loop& loop, std::vector<double>& bus, int at, int length, const int (&pitches)[3]) {
  std::vector<double> note = loop.Slot(length);
  for (int pitch : pitches) {
    const double hz = NoteHz(pitch);
    AddMode(note, loop.rate(), 0, hz, 0.18, 1.0);
    AddMode(note, loop.rate(), 0, 2.0 * hz, 0.09, 0.35);
    AddMode(note, loop.rate(), 0, 3.0 * hz, 0.06, 0.12);
  }
  Gate(note, loop.Ms(4), loop.Ms(12));
  MixInto(bus, note, loop.Start(at), 1.0);
}

// The tune's voice: a mallet on a bar, a warm fundamental with a quick bright knock
// (the bar's fourth partial) at the strike.
void Mallet(const Loop& loop, std::vector<double>& bus, int at, int length, int pitch) {
  std::vector<double> note = loop.Slot(length);
  const double hz = NoteHz(pitch);
  AddMode(note, loop.rate(), 0, hz, 0.5, 1.0);
  AddMode(note, loop.rate(), 0, 2.0 * hz, 0.15, 0.15);
  AddMode(note, loop.rate(), 0, 4.0 * hz, 0.06, 0.25);
  Gate(note, loop.Ms(2), loop.Ms(15));
  MixInto(bus, note, loop.Start(at), 1.0);
}

void Kick(const Loop& loop, std::vector<double>& bus, Rng& rng, int at, int length) {
  std::vector<double> note = loop.Slot(length);
  const double seconds = static_cast<double>(note.size()) / loop.rate();
  AddGlide(note, loop.rate(), 0.0, seconds, 150.0, 48.0, 0.035, 0.0005, 0.14, 1.0);
  AddNoiseBurst(note, loop.rate(), rng, Biquad::HighPass(loop.rate(), 3000.0, 0.7), 0.0, 0.01,
                0.0002, 0.001, 0.3);
  Gate(note, 0.0, loop.Ms(10));
  MixInto(bus, note, loop.Start(at), 1.0);
}

void Snare(const Loop& loop, std::vector<double>& bus, Rng& rng, int at, int length, double amp) {
  std::vector<double> note = loop.Slot(length);
  const double seconds = static_cast<double>(note.size()) / loop.rate();
  AddNoiseBurst(note, loop.rate(), rng, Biquad::BandPass(loop.rate(), 1800.0, 0.7), 0.0, seconds,
                0.0003, 0.07, 1.0);
  AddNoiseBurst(note, loop.rate(), rng, Biquad::HighPass(loop.rate(), 5000.0, 0.7), 0.0, seconds,
                0.0003, 0.05, 0.5);
  AddMode(note, loop.rate(), 0, 185.0, 0.05, 0.5);
  AddMode(note, loop.rate(), 0, 330.0, 0.03, 0.3);
  Gate(note, 0.0, loop.Ms(10));
  MixInto(bus, note, loop.Start(at), amp);
}

void HiHat(const Loop& loop, std::vector<double>& bus, Rng& rng, int at, int length, double ring,
           double amp) {
  std::vector<double> note = loop.Slot(length);
  const double seconds = static_cast<double>(note.size()) / loop.rate();
  AddNoiseBurst(note, loop.rate(), rng, Biquad::HighPass(loop.rate(), 7000.0, 0.7), 0.0, seconds,
                0.0002, ring, 1.0);
  Gate(note, 0.0, loop.Ms(8));
  MixInto(bus, note, loop.Start(at), amp);
}

// Feedback echo folded round the loop: the steady state of y[n] = x[n] + g y[n - d] on a
// signal that repeats every `frames` samples, so what rings past the end comes back in at
// the start exactly as it will when the loop plays round.
std::vector<double> LoopedEcho(const std::vector<double>& x, long delay, double gain) {
  const long n = static_cast<long>(x.size());
  std::vector<double> y = x;
  double g = gain;
  // Echoes until they fade below hearing: g falls geometrically, k counts them.
  for (long k = 1; g > 1e-7; ++k, g *= gain) {  // NOLINT(clang-analyzer-security.FloatLoopCounter)
    const long shift = (k * delay) % n;
    for (long i = 0; i < n; ++i) y[i] += g * x[(i - shift + n) % n];
  }
  return y;
}

// The offset-removing high-pass, run round the loop twice so its own start-up is gone and
// the output joins itself.
void LoopedRemoveDc(std::vector<double>& x, double rate) {
  const double pole = 1.0 - kTwoPi * 10.0 / rate;
  double previousIn = x.back(), previousOut = 0.0;
  std::vector<double> out(x.size(), 0.0);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      out[i] = x[i] - previousIn + pole * previousOut;
      previousIn = x[i];
      previousOut = out[i];
    }
  }
  x = out;
}

}  // namespace

std::vector<double> MakeMusicLoop(int rate, int frames) {
  if (frames % kSixteenths != 0)
    throw std::invalid_argument("music loop: frames not whole sixteenths");
  Loop loop(rate, frames);
  Rng rng(0x536D7963B6Aull);

  std::vector<double> drums = loop.Bus();
  std::vector<double> bass = loop.Bus();
  std::vector<double> chords = loop.Bus();
  std::vector<double> tune = loop.Bus();

  for (int bar = 0; bar < 4; ++bar) {
    const int b = 16 * bar;
    Kick(loop, drums, rng, b + 0, 8);
    Kick(loop, drums, rng, b + 8, 2);
    Kick(loop, drums, rng, b + 10, 6);
    Snare(loop, drums, rng, b + 4, 4, 0.55);
    if (bar < 3) {
      Snare(loop, drums, rng, b + 12, 4, 0.55);
    } else {
      // A little fill turns the last bar round to the top.
      Snare(loop, drums, rng, b + 12, 2, 0.55);
      Snare(loop, drums, rng, b + 14, 1, 0.35);
      Snare(loop, drums, rng, b + 15, 1, 0.45);
    }
    for (int e = 0; e < 8; ++e) {
      const bool offBeat = e % 2 == 1;
      HiHat(loop, drums, rng, b + 2 * e, 2, offBeat ? 0.035 : 0.015, offBeat ? 0.22 : 0.14);
      Bass(loop, bass, b + 2 * e, 2, kBassRoots[bar] + kBassSteps[e]);
    }
    for (int beat = 0; beat < 4; ++beat) Stab(loop, chords, b + 4 * beat + 2, 2, kChords[bar]);
  }
  for (const Note& n : kTune) Mallet(loop, tune, n.at, n.length, n.pitch);

  // A dotted-eighth echo gives the tune some air.
  tune = LoopedEcho(tune, 3L * frames / kSixteenths, 0.3);

  std::vector<double> mix = loop.Bus();
  MixInto(mix, drums, 0, 0.9);
  MixInto(mix, bass, 0, 0.45);
  MixInto(mix, chords, 0, 0.16);
  MixInto(mix, tune, 0, 0.5);
  LoopedRemoveDc(mix, rate);
  return mix;
}

}  // namespace tamsor::synth
