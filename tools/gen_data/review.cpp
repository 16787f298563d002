// review.cpp: contact sheets and composed screens, drawn with simple blits that follow the
// game's drawing rules (colour key, clipping, unfiltered stretching and turning).
#include "review.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "dmath.h"
#include "jigsaw.h"
#include "media/png_file.h"
#include "text.h"

namespace tamsor::art {

namespace {

using media::ImageItem;

int Cols(const ImageItem& it) { return std::max(1, it.width / std::max(1, it.PatternWidth())); }
int Rows(const ImageItem& it) { return std::max(1, it.height / std::max(1, it.PatternHeight())); }
int Patterns(const ImageItem& it) { return Cols(it) * Rows(it); }

std::uint32_t Src(const ImageItem& it, int p, int u, int v) {
  int pw = it.PatternWidth(), ph = it.PatternHeight();
  int x = (p % Cols(it)) * pw + u, y = (p / Cols(it)) * ph + v;
  return it.pixels[static_cast<std::size_t>(y) * it.width + x];
}

bool Keyed(const ImageItem& it, std::uint32_t px) { return it.transparent && px == it.transparentColor; }

void Draw(Canvas& s, const ImageItem& it, int x, int y, int p = 0) {
  if (p < 0 || p >= Patterns(it)) return;
  for (int v = 0; v < it.PatternHeight(); ++v)
    for (int u = 0; u < it.PatternWidth(); ++u) {
      std::uint32_t px = Src(it, p, u, v);
      if (!Keyed(it, px)) s.Set(x + u, y + v, px);
    }
}

void DrawStretched(Canvas& s, const ImageItem& it, int l, int t, int r, int b, int p, int alpha, bool add) {
  if (alpha <= 0 || l >= r || t >= b) return;
  for (int j = 0; j < b - t; ++j)
    for (int i = 0; i < r - l; ++i) {
      std::uint32_t px = Src(it, p, i * it.PatternWidth() / (r - l), j * it.PatternHeight() / (b - t));
      if (Keyed(it, px)) continue;
      int x = l + i, y = t + j;
      if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) continue;
      std::uint32_t d = s.Get(x, y), out = 0;
      for (int sh = 0; sh <= 16; sh += 8) {
        int sc = (px >> sh) & 255, dc = (d >> sh) & 255, v;
        if (add)
          v = std::min(255, dc + (alpha >= 255 ? sc : sc * alpha / 256));
        else
          v = alpha >= 255 ? sc : dc + static_cast<int>(std::floor((sc - dc) * alpha / 256.0));
        out |= static_cast<std::uint32_t>(v) << sh;
      }
      s.Set(x, y, out);
    }
}

// Turned about the pattern's centre, placed with that centre on (x, y); angle in 256ths.
void DrawTurned(Canvas& s, const ImageItem& it, int x, int y, int p, int angle) {
  double th = ((angle % 256 + 256) % 256) * 2.0 * kPi / 256.0;
  double co = Cos(th), si = Sin(th);
  int w = it.PatternWidth(), h = it.PatternHeight(), cx = w / 2, cy = h / 2;
  for (int ty = y - w; ty <= y + w; ++ty)
    for (int tx = x - w; tx <= x + w; ++tx) {
      double dx = tx - x, dy = ty - y;
      int u = static_cast<int>(std::floor(dx * co + dy * si + cx + 0.5));
      int v = static_cast<int>(std::floor(-dx * si + dy * co + cy + 0.5));
      if (u < 0 || v < 0 || u >= w || v >= h) continue;
      std::uint32_t px = Src(it, p, u, v);
      if (!Keyed(it, px)) s.Set(tx, ty, px);
    }
}

void Sparks(Canvas& s, const ImageItem& spark, Rng& rng, int l, int t, int r, int b, int n, int alphaStep) {
  for (int i = 0; i < n; ++i) {
    int x = l + rng.Int(r - l), y = t + rng.Int(b - t);
    int age = 1 + rng.Int(12);
    DrawStretched(s, spark, x - age / 2, y - age, x - age / 2 + 30, y - age + 30, 0, 255 - age * alphaStep, true);
  }
}

// ---- contact sheets ----

void Sheet(const std::string& path, const ItemList& items, const Fonts& fonts, int maxW) {
  struct Cell {
    int item, pattern, x, y;
  };
  std::vector<Cell> cells;
  int x = 10, y = 10, rowH = 0, width = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const ImageItem& it = items[i];
    int n = Patterns(it);
    for (int p = 0; p < n; ++p) {
      int w = it.PatternWidth() + 10, h = it.PatternHeight() + 24;
      if (x + w > maxW && x > 10) {
        x = 10;
        y += rowH;
        rowH = 0;
      }
      cells.push_back({i, p, x, y});
      x += w;
      rowH = std::max(rowH, h);
      width = std::max(width, x);
    }
  }
  Canvas c(std::max(width + 10, 200), y + rowH + 10, 0x303038);
  TextStyle label;
  label.font = &fonts.regular;
  label.size = 11;
  label.top = label.bottom = Hex(0xe0e0e0);
  for (const Cell& cell : cells) {
    const ImageItem& it = items[cell.item];
    // Keyed pixels show as a checkerboard.
    for (int v = 0; v < it.PatternHeight(); ++v)
      for (int u = 0; u < it.PatternWidth(); ++u) {
        std::uint32_t px = Src(it, cell.pattern, u, v);
        if (Keyed(it, px)) px = ((u / 6 + v / 6) % 2) ? 0x9a9aa4 : 0x74747e;
        c.Set(cell.x + u, cell.y + v, px);
      }
    std::string text = std::to_string(cell.item);
    if (Patterns(it) > 1) {
      text += '.';
      text += std::to_string(cell.pattern);
    }
    DrawText(c, text, cell.x, cell.y + it.PatternHeight() + 14, label);
  }
  media::WritePngFile(path, c.Width(), c.Height(), c.Pixels());
}

// ---- screens ----

Canvas Menu(const ArtSet& a, int hoverButton) {
  Canvas s(800, 600);
  Draw(s, a.layout[0], 0, 0);
  Draw(s, a.layout[16], 40, 60);
  Draw(s, a.layout[15], 604, 0);
  Draw(s, a.puzzle0[3], 58, 76);
  Draw(s, a.puzzle1[3], 352, 289);
  Draw(s, a.layout[17], 70, 521);
  const int bx[3] = {89, 255, 419};
  if (hoverButton >= 0) Draw(s, a.layout[20 + hoverButton], bx[hoverButton], 536);
  Draw(s, a.layout[18], 33, 50);
  Draw(s, a.puzzle0[4], 360, 86);
  Draw(s, a.puzzle1[4], 200, 395);
  return s;
}

Canvas Game(const ArtSet& a, const ItemList& puzzle, bool finished) {
  Canvas s(800, 600);
  Rng rng(12);
  Draw(s, a.layout[0], 0, 0);
  Draw(s, a.layout[10], 0, 0);
  if (finished)
    Draw(s, a.layout[28], 74, 511);
  else
    Draw(s, a.layout[14], 0, 520);
  if (!finished) {
    Draw(s, a.layout[27], 248, 15, 2);  // the pointer rests on the hint button
    Draw(s, a.layout[11], 102, 10);
    Draw(s, a.layout[12], 84, 20);      // aid armed
    Draw(s, a.layout[13], 142, 20);     // music off
  }
  Draw(s, puzzle[1], 31, 47);
  Draw(s, a.layout[finished ? 7 : 8], 641, finished ? 35 : 120);
  if (!finished) {
    const int angles[7] = {-4, 2, 5, -1, 3, -5, 0};
    for (int k = 0; k < 7; ++k) {
      int slot = k, piece = (k * 37 + 11) % 108;
      DrawTurned(s, puzzle[0], slot % 2 ? 740 : 700, 80 + 75 * slot - 30, piece, angles[k]);
    }
  }
  Draw(s, a.layout[1 + (finished ? 0 : 1)], 656, 0);
  Draw(s, a.layout[4], 656, 504);
  for (int i = 0; i < 108; ++i) {
    int col = i % 12, row = i / 12;
    bool placed = finished || row < 3 || (row < 6 && col < 5) || (row >= 6 && (i * 7) % 5 == 0);
    if (placed) Draw(s, puzzle[0], 10 + 50 * col, 25 + 50 * row, i);
  }
  if (!finished) {
    Draw(s, puzzle[0], 450 - 45, 330 - 45, 77);  // held
    Sparks(s, a.particles[0], rng, 430, 310, 450, 330, 10, 20);
  }
  Sparks(s, a.particles[2], rng, 70, 535, 470, 560, 13, 20);
  return s;
}

Canvas About(const ArtSet& a, bool hover) {
  Canvas s(800, 600);
  Draw(s, a.layout[0], 0, 0);
  Draw(s, a.layout[15], 604, 0);
  Draw(s, a.layout[24], 45, 48);
  Draw(s, a.layout[25], 24, 520);
  if (hover) Draw(s, a.layout[26], 24, 520);
  return s;
}

Canvas Intro(const ArtSet& a, int pattern, int alpha) {
  Canvas s(800, 600);
  Draw(s, a.layout[30], 250, 200);
  DrawStretched(s, a.layout[29], 250, 200, 550, 252, pattern, alpha, false);
  return s;
}

}  // namespace

void WriteReview(const std::string& dir, const ArtSet& art) {
  std::filesystem::create_directories(dir);
  std::filesystem::path d(dir);
  std::unique_ptr<Fonts> fonts = LoadFonts();
  Sheet((d / "layout-sheet.png").string(), art.layout, *fonts, 1700);
  Sheet((d / "puzzle0-sheet.png").string(), art.puzzle0, *fonts, 1200);
  Sheet((d / "puzzle1-sheet.png").string(), art.puzzle1, *fonts, 1200);
  Sheet((d / "particles-sheet.png").string(), art.particles, *fonts, 400);
  auto save = [&](const char* name, const Canvas& c) { media::WritePngFile((d / name).string(), c.Width(), c.Height(), c.Pixels()); };
  save("screen-intro.png", Intro(art, 0, 200));
  save("screen-intro2.png", Intro(art, 1, 255));
  save("screen-menu.png", Menu(art, 2));
  save("screen-about.png", About(art, true));
  save("screen-game.png", Game(art, art.puzzle0, false));
  save("screen-game-city.png", Game(art, art.puzzle1, false));
  save("screen-finished.png", Game(art, art.puzzle1, true));
  Canvas shutter = Menu(art, -1);
  for (int r = 0; r <= 3; ++r)
    for (int x = 0; x <= 800; x += 50) {
      Draw(shutter, art.layout[23], x, 50 * r);
      Draw(shutter, art.layout[23], x, 550 - 50 * r);
    }
  save("screen-shutter.png", shutter);
}

}  // namespace tamsor::art
