// art_set.cpp: the spark images and the whole set of four lists, written as files.
#include <cmath>
#include <filesystem>

#include "art.h"
#include "media/dxg.h"
#include "media/game_error.h"
#include "pictures.h"

namespace tamsor::art {

namespace {

// A soft round glow on black for additive drawing, 30 x 30 like the game's sparks.
media::ImageItem Spark(Color core, Color edge) {
  Canvas c(30, 30);
  c.Paint({0, 0, 30, 30}, [&](double x, double y) {
    double dx = x - 15.0, dy = y - 15.0;
    double r2 = dx * dx + dy * dy;
    double halo = Exp(-r2 / (2.0 * 5.5 * 5.5));
    double hot = Exp(-r2 / (2.0 * 1.8 * 1.8));
    // A faint cross of rays makes a twinkle.
    double rays = (Exp(-dx * dx / 1.2) + Exp(-dy * dy / 1.2)) * Exp(-r2 / 90.0) * 0.35;
    Color col = Add(Scale(edge, halo + rays), Scale(core, hot));
    double fade = 1.0 - SmoothStep(11.0, 15.0, std::sqrt(r2));
    return Scale(col, fade);
  });
  return c.ToItem();
}

}  // namespace

ItemList MakeParticles() {
  ItemList items(item::kSparkCount);
  items[item::kWarmSpark] = Spark(Hex(0xfff4d0), Hex(0xffb840));
  items[item::kWhiteSpark] = Spark(Hex(0xffffff), Hex(0xa0a0a0));
  items[item::kCoolSpark] = Spark(Hex(0xe0f8ff), Hex(0x3aa8ff));
  return items;
}

ArtSet MakeAll() {
  std::unique_ptr<Fonts> fonts = LoadFonts();
  ArtSet art;
  art.layout = MakeLayout(*fonts);
  art.puzzle0 = MakePuzzle(PaintSunsetLake(), "Sunset Lake", *fonts, kCutSeed);
  art.puzzle1 = MakePuzzle(PaintCityLights(), "City Lights", *fonts, kCutSeed + 1);
  art.particles = MakeParticles();
  return art;
}

void WriteAll(const std::string& dir, const ArtSet& art) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw media::GameError("Cannot make the folder \"" + dir + "\": " + ec.message());
  std::filesystem::path d(dir);
  media::WriteDxgFile((d / "layout.dxg").string(), art.layout);
  media::WriteDxgFile((d / "puzzle0.dxg").string(), art.puzzle0);
  media::WriteDxgFile((d / "puzzle1.dxg").string(), art.puzzle1);
  media::WriteDxgFile((d / "Particles.dxg").string(), art.particles);
}

}  // namespace tamsor::art
