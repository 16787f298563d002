// particles.h: the spark pool: 51 fixed slots of fading sparks drawn additively.
#pragma once

#include <array>
#include <cstdint>

#include "media/image.h"
#include "media/surface.h"
#include "shell/random.h"

namespace tamsor {

struct TParticle {
  std::int32_t x = 0;  // top-left corner of the spark's image
  std::int32_t y = 0;
  std::int32_t dx = 0;  // added to x every frame
  std::int32_t dy = 0;
  std::int32_t image = 0;  // item of the particle list
  bool active = false;
  std::int32_t alpha = 0;  // weight of the additive draw, 255 at the start
  std::int32_t fade = 0;   // taken from alpha every frame
};

inline constexpr int kParticleCount = 51;
using ParticlePool = std::array<TParticle, kParticleCount>;

void ClearParticles(ParticlePool& particles);
void EmitParticles(ParticlePool& particles, RandomGenerator& random, int left, int top, int right,
                   int bottom, int spread, int image, int count, int fade);
// Advances every live spark one frame and draws it onto `dest`. Throws GameError when a live
// spark's image is not in `list`.
void DrawParticles(ParticlePool& particles, const media::ImageList& list, media::Surface& dest);

}  // namespace tamsor
