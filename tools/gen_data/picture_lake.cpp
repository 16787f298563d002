// picture_lake.cpp: "Sunset Lake": a sunset sky with clouds, three ranges of mountains, a lake
// that mirrors them, a far shore of pines, reeds, a flowered meadow and tall pines in front.
#include <algorithm>
#include <cmath>
#include <vector>

#include "pictures.h"
#include "puzzle_making/dmath.h"

namespace tamsor::art {

namespace {

constexpr int W = 600, H = 450;
constexpr int kWaterY = 268;  // the far shore: the lake begins on this row
constexpr double kSunX = 376, kSunY = 176, kSunR = 22;

const std::vector<std::pair<double, Color>> kSky = {
    {0.00, Hex(0x141437)}, {0.22, Hex(0x33285e)}, {0.45, Hex(0x7a3c78)}, {0.66, Hex(0xd4615a)},
    {0.82, Hex(0xf29a55)}, {0.93, Hex(0xffc66e)}, {1.00, Hex(0xffe3a0)}};

Color SkyAt(double x, double y) {
  Color c = GradientAt(kSky, y / kWaterY);
  // The sky glows warmer around the sun.
  double dx = (x - kSunX) / 260.0, dy = (y - kSunY) / 150.0;
  double glow = Exp(-(dx * dx + dy * dy) * 2.2);
  return Mix(c, Hex(0xffd890), glow * 0.55);
}

// Height of a mountain range at column x: a ridged fractal with a broad swell.
double Ridge(double x, double base, double amp, double freq, std::uint32_t seed) {
  double n = 0.0, a = 1.0, f = freq, norm = 0.0;
  for (int o = 0; o < 5; ++o) {
    double v = ValueNoise(x * f, 0.5 + o * 7.0, seed + o);
    v = 1.0 - std::fabs(2.0 * v - 1.0);  // ridged: sharp crests
    n += v * v * a;
    norm += a;
    a *= 0.48;
    f *= 2.1;
  }
  return base - amp * n / norm;
}

void PaintSky(Canvas& c) {
  c.Paint({0, 0, W, kWaterY}, [](double x, double y) {
    Color col = SkyAt(x, y);
    // Stars in the dark top of the sky.
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    double s = HashUnit(ix, iy, 71);
    double fade = 1.0 - SmoothStep(20, 120, y);
    if (s > 0.9975) col = Mix(col, Hex(0xfff6e0), fade * (0.5 + 0.5 * HashUnit(ix, iy, 72)));
    // Clouds: stretched bands of noise, lit pink and gold from below, violet on top.
    double n = Fbm(x / 95.0, y / 19.0, 5, 11);
    double band = SmoothStep(0.05, 0.35, y / kWaterY) * (1.0 - SmoothStep(0.75, 0.97, y / kWaterY));
    double dens = SmoothStep(0.50, 0.72, n) * band;
    if (dens > 0.0) {
      double under = Fbm(x / 95.0, (y - 4.0) / 19.0, 5, 11);
      double lit = Clamp01((n - under) * 6.0 + 0.5);
      double sunNear =
          Exp(-((x - kSunX) * (x - kSunX) / 40000.0 + (y - kSunY) * (y - kSunY) / 9000.0));
      Color dark = Mix(Hex(0x3b2a5c), Hex(0x6b3c6e), y / kWaterY);
      Color light = Mix(Hex(0xff8f6b), Hex(0xffe0a0), sunNear);
      Color cloud = Mix(light, dark, lit * 0.8);
      col = Mix(col, cloud, dens * 0.92);
      // Bright rims on the cloud edges near the sun.
      double rim = SmoothStep(0.48, 0.55, n) * (1.0 - SmoothStep(0.55, 0.66, n));
      col = Mix(col, Hex(0xfff0c0), rim * sunNear * band * 0.8);
    }
    return col;
  });
  // The sun with its halo.
  for (int y = 0; y < kWaterY; ++y)
    for (int x = 0; x < W; ++x) {
      double d =
          std::sqrt((x + 0.5 - kSunX) * (x + 0.5 - kSunX) + (y + 0.5 - kSunY) * (y + 0.5 - kSunY));
      double halo = Exp(-d / 30.0) * 0.55 + Exp(-d / 90.0) * 0.18;
      c.AddLight(x, y, Hex(0xffc070), halo);
      double disc = Clamp01(kSunR + 0.5 - d);
      if (disc > 0)
        c.Blend(x, y, Mix(Hex(0xfff8d8), Hex(0xffd070), (y - (kSunY - kSunR)) / (2 * kSunR) * 0.6),
                disc);
    }
}

// A range of mountains: height line, rocky facets lit from the sun's side, snow on the
// highest crests, haze toward the foot. `valley` lowers the range around the sun.
void PaintRange(Canvas& c, double base, double amp, double freq, std::uint32_t seed, Color rock,
                Color shade, double haze, bool snow, double valley) {
  std::vector<double> h(W + 2);
  for (int x = -1; x <= W; ++x) {
    double dip = 1.0 - valley * Exp(-((x - kSunX) * (x - kSunX)) / (2.0 * 70.0 * 70.0));
    h[x + 1] = base - (base - Ridge(x + 0.5, base, amp, freq, seed)) * dip;
  }
  double side = 1.0;
  for (int x = 0; x < W; ++x) {
    double top = h[x + 1];
    side = x < kSunX ? 1.0 : -1.0;                  // which way is the sun
    double slope = (h[x + 2] - h[x]) * 0.5 * side;  // > 0: the crest falls toward the sun
    for (int y = static_cast<int>(std::floor(top)); y < kWaterY; ++y) {
      if (y < 0) continue;
      double cov = Clamp01(y + 1.0 - top);
      double depth = y - top;
      // Facets: a terrain of noise whose sideways gradient decides light and shade.
      double fx = x / 34.0, fy = (y - depth * 0.35) / 16.0;
      double n0 = Fbm(fx - 0.05, fy, 3, seed + 50), n1 = Fbm(fx + 0.05, fy, 3, seed + 50);
      double facet = (n1 - n0) * 10.0 * side;
      double crest = Clampd(slope * 0.8, -1.0, 1.0) * Exp(-depth / 30.0);
      double light = Clamp01(0.42 + crest * 0.5 + facet * 0.45);
      Color col = Mix(shade, rock, light);
      if (snow) {
        double peak = Clamp01((base - top) / amp * 1.8 - 0.8);
        double line = (6.0 + 16.0 * ValueNoise(x / 18.0, 3.0, seed + 3)) * peak;
        double s = 1.0 - SmoothStep(line - 3, line + 1, depth);
        s *= SmoothStep(0.25, 0.5, light + 0.1 * ValueNoise(x / 3.0, y / 3.0, seed + 4));
        Color snowCol = Mix(Hex(0x9c88c0), Hex(0xffd8b8), light);
        col = Mix(col, snowCol, s * 0.95);
      }
      double hz = haze * (0.35 + 0.65 * SmoothStep(0, 110, depth));
      col = Mix(col, SkyAt(x + 0.5, kWaterY - 10.0), hz);
      c.Blend(x, y, col, cov);
    }
  }
}

// A pine: a trunk and jagged tiers narrowing to the top. (x, foot) is the foot of the trunk.
Sdf Pine(double x, double foot, double height, double width, std::uint32_t seed) {
  std::vector<std::pair<double, double>> left, right;
  int tiers = 7 + static_cast<int>(height / 40.0);
  double top = foot - height;
  left.emplace_back(x, top);
  for (int t = 0; t < tiers; ++t) {
    double f = (t + 1.0) / tiers;  // 0 at the top, 1 at the bottom
    double y = top + height * 0.9 * f;
    double wob = HashUnit(t, 1, seed) * 0.3 + 0.85;
    double w = width * 0.5 * (0.15 + 0.85 * f) * wob;
    double wl = w * (0.9 + 0.2 * HashUnit(t, 2, seed)), wr = w * (0.9 + 0.2 * HashUnit(t, 3, seed));
    left.emplace_back(x - wl, y);
    left.emplace_back(x - wl * 0.45, y - height * 0.03);
    right.emplace_back(x + wr, y);
    right.emplace_back(x + wr * 0.45, y - height * 0.03);
  }
  std::vector<std::pair<double, double>> pts = left;
  double trunk = std::max(1.5, width * 0.05);
  pts.emplace_back(x - trunk, top + height * 0.9);
  pts.emplace_back(x - trunk, foot);
  pts.emplace_back(x + trunk, foot);
  pts.emplace_back(x + trunk, top + height * 0.9);
  for (auto it = right.rbegin(); it != right.rend(); ++it) pts.push_back(*it);
  return Polygon(pts);
}

void PaintPine(Canvas& c, double x, double foot, double height, double width, std::uint32_t seed,
               Color body, Color rim, double rimWidth) {
  Sdf s = Pine(x, foot, height, width, seed);
  Box box{static_cast<int>(x - width), static_cast<int>(foot - height - 2),
          static_cast<int>(x + width + 2), static_cast<int>(foot + 2)};
  c.FillShapeIn(box, s, [&](double px, double py) {
    double n = Fbm(px / 3.0, py / 3.0, 2, seed);
    return Mix(body, Scale(body, 1.5), n * 0.6);
  });
  // Light from the sun catches the edge facing it.
  double dir = x < kSunX ? 1.0 : -1.0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int px = box.x0; px < box.x1; ++px) {
      double d = s(px + 0.5, y + 0.5);
      if (d > 0.5 || d < -rimWidth) continue;
      double gx = s(px + 1.0, y + 0.5) - s(px, y + 0.5);
      double f = Clamp01(gx * dir) * (1.0 - Clamp01(-d / rimWidth)) * Clamp01(0.5 - d);
      c.Blend(px, y, rim, f * 0.8);
    }
}

void PaintFarShore(Canvas& c) {
  Rng rng(404);
  // A low dark shore with a line of small pines along the water.
  for (int x = 0; x < W; ++x) {
    double top = kWaterY - 4.0 - 3.0 * ValueNoise(x / 30.0, 1.0, 5);
    for (int y = static_cast<int>(top); y < kWaterY; ++y)
      c.Blend(x, y, Mix(Hex(0x2c2440), Hex(0x3c2c48), ValueNoise(x / 4.0, y, 6)),
              Clamp01(y + 1.0 - top));
  }
  // The pines stand at random steps of 5 to 13 pixels, fractions kept: a real-valued counter.
  // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
  for (double x = 2; x < W; x += rng.Range(5, 13)) {
    double h = rng.Range(8, 22) * (0.7 + 0.6 * ValueNoise(x / 80.0, 2.0, 8));
    PaintPine(c, x, kWaterY - 2, h, h * 0.45, static_cast<std::uint32_t>(x * 7), Hex(0x281f38),
              Hex(0xc06050), 1.0);
  }
}

void PaintWater(Canvas& c) {
  // The mirror: each lake row shows the row as far above the shore, pushed about by ripples
  // that grow toward the viewer.
  Canvas above = c.Crop(0, 0, W, kWaterY);
  for (int y = kWaterY; y < H; ++y) {
    double dist = y - kWaterY;
    double amp = 0.6 + dist * 0.045;
    for (int x = 0; x < W; ++x) {
      double wave = Sin(y * 0.9 + ValueNoise(x / 30.0, y / 3.0, 21) * 6.0) * amp;
      int sx = Clampi(static_cast<int>(std::floor(x + wave)), 0, W - 1);
      int sy = Clampi(static_cast<int>(std::floor(kWaterY - 1 - dist * 0.92 + wave * 0.4)), 0,
                      kWaterY - 1);
      Color col = above.GetC(sx, sy);
      double fres = SmoothStep(0, 190, dist);
      col = Mix(Scale(col, 0.82), Hex(0x1d2748), 0.18 + fres * 0.45);
      // Little wave crests catch the sky's light.
      double crest = ValueNoise(x / (18.0 + dist * 0.3), y / 1.6, 31);
      col = Mix(col, Mix(Hex(0xf7a070), Hex(0x6a5c9a), fres), SmoothStep(0.78, 0.95, crest) * 0.45);
      // The sun's path of glitter widens toward the viewer.
      double half = 10.0 + dist * 0.55;
      double path = 1.0 - SmoothStep(half * 0.4, half, std::fabs(x + 0.5 - kSunX + wave));
      double glit = SmoothStep(0.62, 0.9, ValueNoise(x / 6.0, y / 1.3, 41));
      col = Add(col, Scale(Hex(0xffc878), path * glit * (1.0 - fres * 0.5) * 0.9));
      c.Set(x, y, Pack(col));
    }
  }
  // A soft bright line where the lake meets the far shore.
  for (int x = 0; x < W; ++x) c.Blend(x, kWaterY, Hex(0xf0b080), 0.35);
}

double ShoreLine(double x) {
  return 392.0 + 22.0 * ValueNoise(x / 90.0, 4.0, 61) - 10.0 * SmoothStep(200, 480, x);
}

void PaintMeadow(Canvas& c) {
  Rng rng(77);
  for (int x = 0; x < W; ++x) {
    double top = ShoreLine(x + 0.5);
    for (int y = static_cast<int>(top); y < H; ++y) {
      double depth = y - top;
      double n = Fbm(x / 9.0, y / 4.0, 4, 63);
      Color grass = Mix(Hex(0x1e3a24), Hex(0x4c6a2c), n);
      grass = Mix(grass, Hex(0x9c7a3a), SmoothStep(0.0, 8.0, 8.0 - depth) * 0.5);  // sunlit lip
      grass = Mix(grass, Hex(0x10201a), SmoothStep(10, 60, depth) * 0.5);
      c.Blend(x, y, grass, Clamp01(y + 1.0 - top));
    }
  }
  // Blades of grass along the shore and through the meadow.
  for (int i = 0; i < 900; ++i) {
    double x = rng.Range(0, W);
    double base = ShoreLine(x) + rng.Range(-1, 50);
    double len = rng.Range(5, 16);
    double lean = rng.Range(-4, 4);
    Color col = Mix(Hex(0x2a4a26), Hex(0x8a9a40), rng.Unit());
    c.FillShapeIn({static_cast<int>(x - 6), static_cast<int>(base - len - 2),
                   static_cast<int>(x + 6), static_cast<int>(base + 2)},
                  Capsule(x, base, x + lean, base - len, 0.6), col);
  }
  // Reeds with brown heads at the water's edge.
  for (int i = 0; i < 70; ++i) {
    double x = rng.Range(0, W);
    double base = ShoreLine(x) + 2;
    double len = rng.Range(18, 40);
    double lean = rng.Range(-3, 3);
    Box b{static_cast<int>(x - 6), static_cast<int>(base - len - 6), static_cast<int>(x + 6),
          static_cast<int>(base + 2)};
    c.FillShapeIn(b, Capsule(x, base, x + lean, base - len, 0.7), Hex(0x3a4a2a));
    if (rng.Unit() < 0.6)
      c.FillShapeIn(
          b, Capsule(x + lean * 0.8, base - len * 0.8, x + lean * 0.95, base - len * 0.95, 1.6),
          Hex(0x6a3a1e));
  }
  // Flowers: red, gold, white and violet heads with a lit side.
  const std::uint32_t petals[] = {0xe8443a, 0xf5c542, 0xf2efe6, 0xa868d8, 0xf08a3a};
  for (int i = 0; i < 420; ++i) {
    double x = rng.Range(0, W);
    double top = ShoreLine(x);
    double y = top + 6 + rng.Unit() * rng.Unit() * (H - top);
    double r = 1.0 + (y - top) * 0.035 + rng.Range(0, 0.8);
    Color col = Hex(petals[rng.Int(5)]);
    Box b{static_cast<int>(x - r - 2), static_cast<int>(y - r - 2), static_cast<int>(x + r + 3),
          static_cast<int>(y + r + 3)};
    c.FillShapeIn(b, Circle(x, y, r), [&](double px, double py) {
      double lit = Clamp01(0.5 + (px - x) / (2 * r) * 0.6 - (py - y) / (2 * r) * 0.4);
      return Mix(Scale(col, 0.6), col, lit);
    });
    c.FillShapeIn(b, Circle(x, y, r * 0.35), Hex(0xffe070), 0.8);
  }
}

void PaintBirds(Canvas& c) {
  const double birds[][3] = {
      {170, 92, 5}, {184, 100, 4}, {160, 104, 3.5}, {470, 120, 4}, {486, 114, 3}};
  for (const auto& b : birds) {
    double x = b[0], y = b[1], s = b[2];
    Box box{static_cast<int>(x - s - 3), static_cast<int>(y - s - 3), static_cast<int>(x + s + 3),
            static_cast<int>(y + s + 3)};
    c.FillShapeIn(
        box,
        Union(Capsule(x - s, y - s * 0.5, x, y, 0.55), Capsule(x, y, x + s, y - s * 0.6, 0.55)),
        Hex(0x2a1830));
  }
}

}  // namespace

Canvas PaintSunsetLake() {
  Canvas c(W, H);
  PaintSky(c);
  PaintRange(c, 205, 125, 1.0 / 150.0, 101, Hex(0xb0708a), Hex(0x3c2a5c), 0.22, true, 0.75);
  PaintRange(c, 240, 80, 1.0 / 105.0, 202, Hex(0x7a4e72), Hex(0x30244a), 0.25, false, 0.5);
  PaintRange(c, 262, 38, 1.0 / 60.0, 303, Hex(0x4e3858), Hex(0x221a32), 0.15, false, 0.2);
  PaintFarShore(c);
  PaintWater(c);
  PaintMeadow(c);
  // Tall pines in the foreground, left and right, framing the view.
  const double pines[][3] = {{18, 300, 62},  {52, 250, 56},  {92, 200, 48},
                             {-6, 330, 70},  {124, 120, 34}, {548, 260, 58},
                             {586, 310, 64}, {512, 170, 42}, {478, 110, 30}};
  for (const auto& p : pines) {
    double x = p[0];
    PaintPine(c, x, ShoreLine(x) + 30, p[1], p[2], static_cast<std::uint32_t>(x * 13 + 5),
              Hex(0x132a22), Hex(0xe08a4a), 2.0);
  }
  PaintBirds(c);
  return c;
}

}  // namespace tamsor::art
