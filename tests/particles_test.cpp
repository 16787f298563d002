// particles_test.cpp: the spark pool: filling free slots, motions, lifetimes.
#include <gtest/gtest.h>

#include <set>

#include "particles/particles.h"

namespace tamsor {
namespace {

// Sparks are emitted into a fixed pool, stepped by drawing and removed by clearing, and the tests
// read the slots directly to see what each call did. Every test starts with an empty pool, so a
// single emitted spark lands in slot 0. DrawParticles both paints and advances, so counting draws
// measures a spark's life.
class Sparks : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearParticles(pool);
    media::ImageItem dot;
    dot.width = dot.height = 4;
    dot.pixels.assign(16, 0x808080u);
    list.Items() = {dot, dot, dot};
    list.Prepare(true);
    surface.Reset(800, 600);
  }
  int Live() const {
    int n = 0;
    for (const TParticle& p : pool) n += p.active;
    return n;
  }
  ParticlePool pool{};
  RandomGenerator random;
  media::ImageList list;
  media::Surface surface;
};

TEST_F(Sparks, FullPoolLimitsABurstToTheLowestFreeSlots) {
  EmitParticles(pool, random, 0, 0, 10, 10, 1, 2, kParticleCount, 20);
  // Exactly three slots are free for the burst of 8 below, so three sparks are placed and five are
  // dropped.
  for (const int s : {7, 30, 50}) pool[s].active = false;
  const ParticlePool before = pool;
  EmitParticles(pool, random, 100, 100, 120, 120, 3, 0, 8, 10);
  EXPECT_EQ(Live(), kParticleCount);
  for (int s = 0; s < kParticleCount; ++s) {
    if (s == 7 || s == 30 || s == 50) {
      EXPECT_EQ(pool[s].image, 0);
      EXPECT_EQ(pool[s].fade, 10);
      EXPECT_EQ(pool[s].alpha, 255);
      EXPECT_GE(pool[s].x, 100);
    } else {
      EXPECT_EQ(pool[s].x, before[s].x);
      EXPECT_EQ(pool[s].image, 2);
    }
  }
}

TEST_F(Sparks, CountOfZeroOrLessChangesNothing) {
  for (const int count : {0, -3}) {
    // A burst of nothing must not use up random numbers either, or later bursts would come out
    // differently.
    const std::uint64_t state = random.State();
    EmitParticles(pool, random, 0, 0, 10, 10, 1, 0, count, 20);
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(random.State(), state);
  }
}

TEST_F(Sparks, VelocitiesAndStartPointsStayInTheirRanges) {
  std::set<std::pair<int, int>> spread1;
  std::set<std::pair<int, int>> spread3;
  // Each round gives one velocity per speed, so many rounds are needed for all 36 pairs of speed 3
  // to turn up.
  for (int round = 0; round < 400; ++round) {
    ClearParticles(pool);
    EmitParticles(pool, random, 70, 535, 470, 560, 1, 2, 1, 20);
    const TParticle& p = pool[0];
    ASSERT_GE(p.x, 70);
    ASSERT_LE(p.x, 469);
    ASSERT_GE(p.y, 535);
    ASSERT_LE(p.y, 559);
    spread1.insert({p.dx, p.dy});
    ClearParticles(pool);
    EmitParticles(pool, random, 0, 0, 20, 20, 3, 0, 1, 10);
    ASSERT_GE(pool[0].dx, -3);
    ASSERT_LE(pool[0].dx, 2);
    ASSERT_GE(pool[0].dy, -3);
    ASSERT_LE(pool[0].dy, 2);
    spread3.insert({pool[0].dx, pool[0].dy});
  }
  // Speed 1 gives -1 or 0 on each axis. The pair (0, 0) would stand still and becomes (1, 0), the
  // only source of a 1 here.
  EXPECT_EQ(spread1, (std::set<std::pair<int, int>>{{-1, -1}, {-1, 0}, {0, -1}, {1, 0}}));
  EXPECT_EQ(spread3.count({0, 0}), 0u);
  EXPECT_EQ(spread3.size(), 35u);  // 6 x 6 pairs, with (0, 0) folded into (1, 0)
}

// A spark is drawn visibly (alpha above 0) 12 times with fade 20 and 25 times with fade 10,
// each draw one step further on; its slot is free after the 13th or 26th draw.
TEST_F(Sparks, LifetimesFollowTheFade) {
  for (const auto& [fade, visible] : {std::pair{20, 12}, std::pair{10, 25}}) {
    ClearParticles(pool);
    EmitParticles(pool, random, 100, 100, 101, 101, 1, 0, 1, fade);
    const TParticle start = pool[0];
    int draws = 0;
    int shown = 0;
    while (pool[0].active) {
      DrawParticles(pool, list, surface);
      ++draws;
      // With fade 20 the 12th draw leaves 255 - 240 = 15; the 13th would pass zero, so the formula
      // is checked only while alpha is positive.
      if (pool[0].alpha > 0) {
        ++shown;
        EXPECT_EQ(pool[0].alpha, 255 - fade * draws);
        EXPECT_EQ(pool[0].x, start.x + start.dx * draws);
      }
      // Stops the loop if a spark never frees its slot.
      ASSERT_LT(draws, 100);
    }
    EXPECT_EQ(shown, visible);
    EXPECT_EQ(draws, visible + 1);
  }
}

TEST_F(Sparks, ClearStopsLiveSparksAtOnce) {
  EmitParticles(pool, random, 100, 100, 120, 120, 1, 0, 5, 20);
  ClearParticles(pool);
  // The images are grey, so a spark still drawn would leave nonzero pixels.
  DrawParticles(pool, list, surface);
  EXPECT_EQ(Live(), 0);
  for (const std::uint32_t p : surface.pixels) ASSERT_EQ(p, 0u);
}

}  // namespace
}  // namespace tamsor
