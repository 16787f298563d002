// random.h: the game's single pseudo-random generator, shared by the shuffle and the sparks.
#pragma once

#include <cstdint>

namespace tamsor {

// A small xorshift64* generator. Only the shuffle seeds it (from the clock); before the
// first game it runs from a fixed initial state, so the first game's rocking angles are
// the same in every run until the clock seed takes over.
class RandomGenerator {
 public:
  void Seed(std::uint64_t seed) {
    // splitmix64 spreads any seed, 0 included, over the whole state.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state_ = (z ^ (z >> 31)) | 1;
  }
  // A uniform integer in 0..n-1; Random(0) (and any n below 1) yields 0.
  std::int32_t Random(std::int32_t n) {
    if (n <= 0) return 0;
    return static_cast<std::int32_t>(
        (static_cast<std::uint64_t>(Next32()) * static_cast<std::uint32_t>(n)) >> 32);
  }
  std::uint64_t State() const { return state_; }
  // Puts back a state State() gave (a restored snapshot); never 0, which the generator would
  // keep for ever.
  void SetState(std::uint64_t state) { state_ = state; }

 private:
  std::uint32_t Next32() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
  }
  std::uint64_t state_ = 0x853C49E6748FEA9Bull;
};

}  // namespace tamsor
