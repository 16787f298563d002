// picture_city.cpp: "City Lights": a harbour city at night under the moon: three rows of
// towers with lit windows and signs, a suspension bridge, a ferry, the lights mirrored in
// the water, and a lamplit quay in front.
#include <algorithm>
#include <cmath>
#include <vector>

#include "pictures.h"
#include "puzzle_making/dmath.h"

namespace tamsor::art {

namespace {

constexpr int W = 600, H = 450;
constexpr int kShoreY = 318;  // the waterfront: the harbour begins on this row
constexpr double kMoonX = 486, kMoonY = 74, kMoonR = 27;

const std::vector<std::pair<double, Color>> kNight = {{0.00, Hex(0x050818)},
                                                      {0.30, Hex(0x0e1538)},
                                                      {0.62, Hex(0x28265c)},
                                                      {0.84, Hex(0x5a3470)},
                                                      {1.00, Hex(0xa04a70)}};

void PaintSky(Canvas& c) {
  c.Paint({0, 0, W, kShoreY}, [](double x, double y) {
    Color col = GradientAt(kNight, y / kShoreY);
    double dx = x - kMoonX, dy = y - kMoonY;
    double d = std::sqrt(dx * dx + dy * dy);
    col = Add(col, Scale(Hex(0x8090c0), Exp(-d / 70.0) * 0.45));
    // Thin clouds drifting across, silvered near the moon and pink over the city.
    double n = Fbm(x / 130.0, y / 22.0, 5, 901);
    double dens = SmoothStep(0.52, 0.78, n) * (0.4 + 0.6 * SmoothStep(20, 200, y));
    Color cloud = Mix(Hex(0x3a3868), Hex(0x9a5878), SmoothStep(120, 300, y));
    cloud = Mix(cloud, Hex(0xc8d0f0), Exp(-d / 90.0) * 0.8);
    col = Mix(col, cloud, dens * 0.6);
    // Stars, brighter high up, a few with a cross of light.
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    double s = HashUnit(ix, iy, 903);
    double high = 1.0 - SmoothStep(60, 240, y);
    if (s > 0.996) {
      Color star = Mix(Hex(0xfff4d8), Hex(0xb8d0ff), HashUnit(ix, iy, 904));
      col = Mix(col, star, high * (1.0 - dens) * (0.4 + 0.6 * HashUnit(ix, iy, 905)));
    }
    return col;
  });
  // A few bright stars with rays.
  Rng rng(907);
  for (int i = 0; i < 14; ++i) {
    double x = rng.Range(5, W - 5), y = rng.Range(5, 170);
    double b = rng.Range(0.5, 1.0);
    for (int k = -4; k <= 4; ++k) {
      double f = b * (1.0 - std::fabs(k) / 5.0);
      c.AddLight(static_cast<int>(x) + k, static_cast<int>(y), Hex(0xc0d0ff), f * 0.6);
      c.AddLight(static_cast<int>(x), static_cast<int>(y) + k, Hex(0xc0d0ff), f * 0.6);
    }
  }
  // The moon: a pale disc with grey seas and a soft edge.
  for (int y = static_cast<int>(kMoonY - kMoonR - 2); y < kMoonY + kMoonR + 2; ++y)
    for (int x = static_cast<int>(kMoonX - kMoonR - 2); x < kMoonX + kMoonR + 2; ++x) {
      double dx = x + 0.5 - kMoonX, dy = y + 0.5 - kMoonY;
      double d = std::sqrt(dx * dx + dy * dy);
      double cov = Clamp01(kMoonR + 0.5 - d);
      if (cov <= 0) continue;
      double sea = SmoothStep(0.5, 0.7, Fbm(x / 11.0, y / 11.0, 4, 911));
      double crater = SmoothStep(0.8, 0.9, ValueNoise(x / 4.0, y / 4.0, 912));
      double limb = 1.0 - 0.25 * (d / kMoonR) * (d / kMoonR);
      Color col = Mix(Hex(0xf4f2e6), Hex(0xa8acc0), sea * 0.7 + crater * 0.3);
      c.Blend(x, y, Scale(col, limb), cov);
    }
}

struct Building {
  double x0, x1, top;
  int roof;  // 0 flat, 1 stepped, 2 spire, 3 mast, 4 dome
  std::uint32_t seed;
};

Color WindowLight(std::uint32_t seed, int i, int j) {
  double h = HashUnit(i, j, seed + 1);
  if (h < 0.55) return Hex(0xffd27a);
  if (h < 0.75) return Hex(0xffeebc);
  if (h < 0.88) return Hex(0x9fd8ff);
  return Hex(0xff9c5a);
}

// How a row's windows are laid out: their size and the gaps between them, in pixels.
struct WindowGrid {
  int w, h, gapX, gapY;
};

// The look of one building: its facade colour, the night air over it and how much of it that
// air veils, and the width of its side in shadow.
struct Facade {
  Color face, air;
  double haze;
  int side;
};

// What stands on the roof: a stepped top, a spire with a red light, a mast or a dome.
void PaintRoof(Canvas& c, const Building& b, const Facade& f) {
  int x0 = static_cast<int>(b.x0), x1 = static_cast<int>(b.x1), top = static_cast<int>(b.top);
  int width = x1 - x0;
  const Color face = f.face, air = f.air;
  const double haze = f.haze;
  if (b.roof == 1) {
    int step = width / 4;
    for (int y = top - 14; y < top; ++y)
      for (int x = x0 + step; x < x1 - step; ++x) c.Set(x, y, Pack(Mix(face, air, haze)));
    for (int y = top - 24; y < top - 14; ++y)
      for (int x = x0 + step * 2 - 3; x < x1 - step * 2 + 3; ++x)
        c.Set(x, y, Pack(Mix(face, air, haze)));
  } else if (b.roof == 2) {
    double cx = (x0 + x1) * 0.5;
    c.FillShapeIn(
        {x0 - 2, top - 60, x1 + 2, top + 1},
        Polygon({{cx - width * 0.3, top + 0.5}, {cx, top - 55.0}, {cx + width * 0.3, top + 0.5}}),
        Mix(face, air, haze));
    c.FillShapeIn({x0, top - 70, x1, top - 50}, Circle(cx, top - 56.0, 1.6), Hex(0xff4040));
    c.AddLight(static_cast<int>(cx), top - 57, Hex(0xff6060), 0.8);
  } else if (b.roof == 3) {
    double cx = x0 + width * 0.7;
    for (int y = top - 34; y < top; ++y) c.Set(static_cast<int>(cx), y, Pack(Mix(face, air, haze)));
    c.FillShapeIn({x0, top - 42, x1, top - 28}, Circle(cx + 0.5, top - 35.0, 2.0), Hex(0xff3030));
  } else if (b.roof == 4) {
    double cx = (x0 + x1) * 0.5, r = width * 0.38;
    c.FillShapeIn({x0, static_cast<int>(top - r - 2), x1, top + 1},
                  Intersect(Circle(cx, top, r), [top](double, double y) { return y - top; }),
                  [&](double px, double) {
                    return Mix(Mix(face, Hex(0x507090), 0.35), air, haze * (px < cx ? 0.6 : 1.0));
                  });
  }
}

// The wall down to the waterfront, its side in shadow, veiled more towards the ground.
void PaintWall(Canvas& c, const Building& b, const Facade& f) {
  int x0 = static_cast<int>(b.x0), x1 = static_cast<int>(b.x1), top = static_cast<int>(b.top);
  for (int y = top; y < kShoreY; ++y)
    for (int x = x0; x < x1; ++x) {
      Color col = f.face;
      if (x >= x1 - f.side) col = Scale(col, 0.7);  // the side in shadow
      col = Mix(col, f.air, f.haze * (0.6 + 0.4 * (y - top) / std::max(1, kShoreY - top)));
      c.Set(x, y, Pack(col));
    }
}

// Windows on a grid; each building has its own share of lit rooms.
void PaintWindows(Canvas& c, const Building& b, const Facade& f, double litShare,
                  const WindowGrid& grid) {
  int x0 = static_cast<int>(b.x0), x1 = static_cast<int>(b.x1), top = static_cast<int>(b.top);
  int width = x1 - x0;
  double share = litShare * (0.5 + HashUnit(5, 5, b.seed));
  int cols = (width - f.side - 2) / (grid.w + grid.gapX);
  int rows = (kShoreY - top - 4) / (grid.h + grid.gapY);
  int left = x0 + 2;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      double on = HashUnit(i, j, b.seed);
      // Whole floors tend to be lit or dark together.
      double floor = HashUnit(0, j, b.seed + 7);
      bool lit = on * 0.6 + floor * 0.4 < share;
      Color wc = lit ? WindowLight(b.seed, i, j) : Mix(f.face, Hex(0x101828), 0.5);
      wc = Mix(wc, f.air, f.haze * 0.7);
      int wx = left + i * (grid.w + grid.gapX), wy = top + 3 + j * (grid.h + grid.gapY);
      for (int y = wy; y < wy + grid.h; ++y)
        for (int x = wx; x < wx + grid.w; ++x) c.Set(x, y, Pack(wc));
      if (lit && grid.w >= 3) c.AddLight(wx + grid.w / 2, wy + grid.h, wc, 0.12);
    }
}

// A neon sign: a glowing bar across the facade, on some of the buildings.
void PaintSign(Canvas& c, const Building& b, int side) {
  int x0 = static_cast<int>(b.x0), x1 = static_cast<int>(b.x1), top = static_cast<int>(b.top);
  if (HashUnit(9, 9, b.seed) >= 0.55 || x1 - x0 <= 22) return;
  const std::uint32_t neon[] = {0xff4fa0, 0x40f0ff, 0x8cff6a, 0xffb040};
  Color n = Hex(neon[Hash3(1, 1, b.seed) % 4]);
  int sy = top + 10 + static_cast<int>(HashUnit(2, 2, b.seed) * std::max(1, (kShoreY - top) / 3));
  int sx0 = x0 + 3, sx1 = x1 - side - 2;
  for (int y = sy - 6; y < sy + 10; ++y)
    for (int x = sx0 - 6; x < sx1 + 6; ++x) {
      double dx =
          std::max(0.0, std::max(static_cast<double>(sx0 - x), static_cast<double>(x - sx1)));
      double dy =
          std::max(0.0, std::max(static_cast<double>(sy - y), static_cast<double>(y - sy - 3)));
      double d = std::sqrt(dx * dx + dy * dy);
      c.AddLight(x, y, n, Exp(-d / 2.5) * 0.5);
    }
  for (int y = sy; y < sy + 4; ++y)
    for (int x = sx0; x < sx1; ++x)
      c.Set(x, y,
            Pack(Mix(n, Hex(0xffffff),
                     (y == sy + 1 || y == sy + 2) && ((x / 3) % 3 != 0) ? 0.5 : 0.1)));
}

// One row of towers. `body` is the facade colour, `haze` how much the night air veils it.
void PaintRow(Canvas& c, const std::vector<Building>& row, Color body, double haze, double litShare,
              const WindowGrid& grid, bool signs) {
  const Color air = GradientAt(kNight, 0.9);
  for (const Building& b : row) {
    const int width = static_cast<int>(b.x1) - static_cast<int>(b.x0);
    const double tint = HashUnit(3, 3, b.seed) * 0.5;
    const Facade f{Mix(body, Hex(0x3a3a60), tint * 0.5), air, haze, std::max(2, width / 5)};
    PaintRoof(c, b, f);
    PaintWall(c, b, f);
    PaintWindows(c, b, f, litShare, grid);
    if (signs) PaintSign(c, b, f.side);
  }
}

std::vector<Building> MakeRow(std::uint64_t seed, double minH, double maxH, double minW,
                              double maxW, int roofs, double start) {
  Rng rng(seed);
  std::vector<Building> row;
  double x = start - rng.Range(0, 20);
  while (x < W) {
    double w = rng.Range(minW, maxW);
    double h = rng.Range(minH, maxH) *
               (0.75 + 0.5 * ValueNoise(x / 160.0, 1.0, static_cast<std::uint32_t>(seed)));
    int roof = rng.Int(roofs);
    row.push_back({std::floor(x), std::floor(x + w), std::floor(kShoreY - h), roof,
                   static_cast<std::uint32_t>(rng.Next())});
    x += w + rng.Range(-4, 6);
  }
  return row;
}

void PaintBridge(Canvas& c) {
  // A suspension bridge on the left, its deck just above the water, a string of lights along
  // its cables.
  const double towerA = 34, towerB = 214, deckY = 300, towerTop = 206;
  Color steel = Hex(0x3a3058);
  for (double tx : {towerA, towerB}) {
    c.FillShapeIn({static_cast<int>(tx - 8), static_cast<int>(towerTop - 2),
                   static_cast<int>(tx + 8), kShoreY},
                  Union(Capsule(tx - 4, towerTop, tx - 4, kShoreY, 1.8),
                        Capsule(tx + 4, towerTop, tx + 4, kShoreY, 1.8)),
                  steel);
    // The bridge's rivets every 26 pixels from a real-valued top, as the picture was painted.
    // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
    for (double y = towerTop + 12; y < deckY; y += 26)
      c.FillShapeIn({static_cast<int>(tx - 6), static_cast<int>(y - 3), static_cast<int>(tx + 6),
                     static_cast<int>(y + 3)},
                    Capsule(tx - 4, y, tx + 4, y, 1.2), steel);
    c.FillShapeIn({static_cast<int>(tx - 4), static_cast<int>(towerTop - 6),
                   static_cast<int>(tx + 5), static_cast<int>(towerTop)},
                  Circle(tx, towerTop - 2, 1.8), Hex(0xff4a4a));
  }
  // Deck.
  for (int x = -2; x < 262; ++x)
    for (int y = static_cast<int>(deckY); y < deckY + 5; ++y)
      c.Set(x, y, Pack(y == deckY ? Hex(0x6a5a80) : (y == deckY + 4 ? Hex(0x1a1628) : steel)));
  for (int x = 3; x < 262; x += 7) c.AddLight(x, static_cast<int>(deckY) - 1, Hex(0xffc070), 0.8);
  // Main cable between the towers and half spans to either side, with hangers and lamps.
  auto cable = [&](double x) {
    if (x < towerA) return towerTop + (deckY - 8 - towerTop) * (towerA - x) / towerA * 0.9;
    if (x > towerB) return towerTop + (deckY - 8 - towerTop) * Clamp01((x - towerB) / 48.0);
    double t = (x - towerA) / (towerB - towerA);
    return towerTop + (deckY - 12 - towerTop) * 4.0 * t * (1.0 - t);
  };
  for (int x = 0; x < 262; ++x) {
    double y = cable(x + 0.5);
    c.FillShapeIn({x - 1, static_cast<int>(y - 2), x + 2, static_cast<int>(y + 3)},
                  Circle(x + 0.5, y, 0.9), Hex(0x2a2848));
    if (x % 9 == 4 && x > towerA && x < towerB)
      for (int yy = static_cast<int>(y); yy < deckY; ++yy) c.Blend(x, yy, Hex(0x24223e), 0.7);
    if (x % 10 == 5) {
      for (int yy = static_cast<int>(y) - 5; yy <= y + 5; ++yy)
        for (int xx = x - 5; xx <= x + 5; ++xx) {
          double d = std::sqrt((xx - x) * (xx - x) + (yy - y) * (yy - y));
          c.AddLight(xx, yy, Hex(0xffd890), Exp(-d / 1.6) * 0.7);
        }
      c.FillShapeIn({x - 3, static_cast<int>(y - 4), x + 4, static_cast<int>(y + 4)},
                    Circle(x + 0.5, y, 1.2), Hex(0xfff6d0));
    }
  }
  // Car lights along the deck.
  Rng rng(931);
  for (int i = 0; i < 30; ++i) {
    int x = static_cast<int>(rng.Range(0, 260));
    Color l = rng.Unit() < 0.5 ? Hex(0xffffff) : Hex(0xff4030);
    c.Set(x, static_cast<int>(deckY) + 1, Pack(l));
    c.AddLight(x + 1, static_cast<int>(deckY) + 1, l, 0.5);
  }
}

void PaintWater(Canvas& c) {
  Canvas above = c.Crop(0, 0, W, kShoreY);
  for (int y = kShoreY; y < H; ++y) {
    double dist = y - kShoreY;
    double amp = 0.8 + dist * 0.05;
    for (int x = 0; x < W; ++x) {
      double wave = Sin(y * 1.1 + ValueNoise(x / 25.0, y / 3.0, 941) * 7.0) * amp;
      int sx = Clampi(static_cast<int>(std::floor(x + wave)), 0, W - 1);
      double syf = kShoreY - 1 - dist * 0.85;
      // Lights on water stretch into long columns: average a run of rows above the mirror row.
      Color acc{0, 0, 0};
      int runs = 5;
      for (int k = 0; k < runs; ++k) {
        int sy =
            Clampi(static_cast<int>(std::floor(syf - k * (1.0 + dist * 0.03))), 0, kShoreY - 1);
        Color s = above.GetC(sx, sy);
        acc = Add(acc, s);
      }
      Color col = Scale(acc, 1.0 / runs);
      double fres = SmoothStep(0, 150, dist);
      col = Mix(Scale(col, 0.75), Hex(0x0a1028), 0.15 + fres * 0.35);
      double crest = ValueNoise(x / (14.0 + dist * 0.25), y / 1.5, 943);
      col = Add(col, Scale(Hex(0x4a4a80), SmoothStep(0.75, 0.95, crest) * 0.35));
      // The moon's path.
      double half = 8.0 + dist * 0.4;
      double path = 1.0 - SmoothStep(half * 0.3, half, std::fabs(x + 0.5 - kMoonX + wave));
      double glit = SmoothStep(0.65, 0.92, ValueNoise(x / 5.0, y / 1.2, 945));
      col = Add(col, Scale(Hex(0xc8d4ff), path * glit * 0.7));
      c.Set(x, y, Pack(col));
    }
  }
  for (int x = 0; x < W; ++x) c.Blend(x, kShoreY, Hex(0x30284a), 0.8);
}

void PaintFerry(Canvas& c) {
  // A small ferry crossing the harbour with a row of lit cabin windows.
  const double x0 = 330, x1 = 430, y = 372;
  Sdf hull = Polygon({{x0, y}, {x1 + 8, y}, {x1, y + 10}, {x0 + 6, y + 10}});
  Sdf cabin = RoundRect(x0 + 18, y - 14, x1 - 16, y + 1, 2);
  Sdf bridge = RoundRect(x0 + 40, y - 24, x0 + 64, y - 13, 2);
  Box box{static_cast<int>(x0 - 2), static_cast<int>(y - 30), static_cast<int>(x1 + 10),
          static_cast<int>(y + 12)};
  c.FillShapeIn(box, hull, Hex(0x1a1c2e));
  c.FillShapeIn(box, cabin, Hex(0xd8d4cc));
  c.FillShapeIn(box, bridge, Hex(0xe4e0d8));
  // The cabin's windows every 6 pixels from a real-valued edge, as the picture was painted.
  // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
  for (double wx = x0 + 22; wx < x1 - 20; wx += 6)
    c.FillShapeIn(box, RoundRect(wx, y - 10, wx + 4, y - 5, 0.8), Hex(0xffd070));
  for (int x = static_cast<int>(x0); x < x1 + 8; ++x)
    c.Blend(x, static_cast<int>(y) + 3, Hex(0xff5040), 0.8);
  c.FillShapeIn(box, Circle(x0 + 52, y - 27, 1.5), Hex(0x60ff80));
  // Its wake.
  for (int x = static_cast<int>(x1); x < 560; ++x) {
    double t = (x - x1) / 130.0;
    for (int k = -1; k <= 1; ++k)
      c.Blend(x, static_cast<int>(y + 10 + t * 8 * k * 0.6 + k), Hex(0x8088b0),
              (1.0 - t) * 0.5 * ValueNoise(x / 3.0, k * 5.0, 951));
  }
}

void PaintQuay(Canvas& c) {
  // The stone quay along the bottom, a railing and lamp posts throwing pools of light.
  const int top = 416;
  c.Paint({0, top, W, H}, [](double x, double y) {
    int bx = static_cast<int>(x / 24.0 + ((static_cast<int>(y - top) / 11) % 2) * 0.5);
    double stone = HashUnit(bx, static_cast<int>(y - top) / 11, 961);
    Color col = Mix(Hex(0x2a2638), Hex(0x443a4e), stone);
    col = Mix(col, Hex(0x161222),
              (static_cast<int>(y - top) % 11 == 0 ||
               static_cast<int>(x + (static_cast<int>(y - top) / 11 % 2) * 12) % 24 == 0)
                  ? 0.7
                  : 0.0);
    col = Mix(col, Hex(0x0c0a14), SmoothStep(top, H, y) * 0.5);
    return Add(col, Scale(Hex(0x101018), Fbm(x / 3.0, y / 3.0, 2, 962) * 0.8));
  });
  for (int x = 0; x < W; ++x) c.Set(x, top, Pack(Hex(0x5a5068)));
  // Railing.
  for (int x = 0; x < W; ++x) {
    c.Set(x, top - 14, Pack(Hex(0x1a1626)));
    c.Set(x, top - 13, Pack(Hex(0x3a3248)));
    if (x % 16 == 0)
      for (int y = top - 14; y < top; ++y) c.Set(x, y, Pack(Hex(0x1a1626)));
  }
  for (double lx : {60.0, 200.0, 340.0, 480.0}) {
    for (int y = top - 52; y < top; ++y) {
      c.Set(static_cast<int>(lx), y, Pack(Hex(0x161222)));
      c.Set(static_cast<int>(lx) + 1, y, Pack(Hex(0x2a2438)));
    }
    c.FillShapeIn({static_cast<int>(lx - 6), top - 64, static_cast<int>(lx + 8), top - 48},
                  Circle(lx + 0.5, top - 56, 4.0), Hex(0xfff0c0));
    for (int y = top - 90; y < H; ++y)
      for (int x = static_cast<int>(lx - 60); x < lx + 60; ++x) {
        double dx = x - lx, dy = y - (top - 56);
        double d = std::sqrt(dx * dx + dy * dy);
        double pool =
            y > top ? Exp(-(dx * dx / 1400.0 + (y - top) * (y - top) / 200.0)) * 0.35 : 0.0;
        c.AddLight(x, y, Hex(0xffc870), Exp(-d / 9.0) * 0.6 + pool);
      }
  }
}

}  // namespace

Canvas PaintCityLights() {
  Canvas c(W, H);
  PaintSky(c);
  std::vector<Building> far = MakeRow(811, 70, 150, 16, 34, 5, 0);
  std::vector<Building> mid = MakeRow(822, 60, 190, 24, 48, 5, 0);
  std::vector<Building> near = MakeRow(833, 30, 110, 30, 62, 2, 268);
  PaintRow(c, far, Hex(0x2a2a58), 0.45, 0.35, {2, 2, 2, 3}, false);
  PaintRow(c, mid, Hex(0x1c1c3c), 0.2, 0.45, {3, 4, 3, 3}, true);
  PaintBridge(c);
  PaintRow(c, near, Hex(0x121026), 0.0, 0.5, {4, 5, 4, 4}, true);
  PaintWater(c);
  PaintFerry(c);
  PaintQuay(c);
  return c;
}

}  // namespace tamsor::art
