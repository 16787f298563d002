// particles.cpp: the spark pool: emitting, advancing and drawing sparks.
#include "particles/particles.h"

#include "shell/screen_places.h"

namespace tamsor {

void ClearParticles(ParticlePool& particles) {
  // `image` keeps its value: every emit sets it anew.
  for (TParticle& p : particles) {
    p.x = 0;
    p.y = 0;
    p.dx = 0;
    p.dy = 0;
    p.alpha = 0;
    p.fade = 0;
    p.active = false;
  }
}

void EmitParticles(ParticlePool& particles, RandomGenerator& random, int left, int top, int right,
                   int bottom, int spread, int image, int count, int fade) {
  int n = count;
  // The lowest free slots fill first; what the pool cannot hold is dropped.
  for (TParticle& p : particles) {
    if (p.active || n <= 0) continue;
    p.x = left + random.Random(right - left);
    p.y = top + random.Random(bottom - top);
    p.dx = random.Random(2 * spread) - spread;
    p.dy = random.Random(2 * spread) - spread;
    p.image = image;
    p.fade = fade;
    p.active = true;
    p.alpha = 255;
    // No spark stands still.
    if (p.dx == 0 && p.dy == 0) p.dx = 1;
    --n;
  }
}

void DrawParticles(ParticlePool& particles, const media::ImageList& list, media::Surface& dest) {
  for (TParticle& p : particles) {
    if (!p.active) continue;
    // A spark moves and fades before every draw, its first one included.
    p.x += p.dx;
    p.y += p.dy;
    p.alpha -= p.fade;
    if (p.alpha < 0) {
      // It dies drawn with weight 0, which shows nothing.
      p.alpha = 0;
      p.active = false;
    }
    list.Item(p.image).DrawImageAdd(
        dest, {p.x, p.y, p.x + place::kSparkSize, p.y + place::kSparkSize}, 0, p.alpha);
  }
}

}  // namespace tamsor
