// icon.cpp: the desktop icon, painted from the game's own picture at every size.
#include "icon.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "media/game_error.h"
#include "puzzle_making/jigsaw.h"
#include "puzzle_making/palette.h"
#include "ui.h"

namespace tamsor::art {

namespace {

// The part of the picture the piece shows: the sun over the lake, square.
constexpr double kRegionX = 95, kRegionY = 10, kRegionSide = 430;

// The piece in a unit square: a body with a tab on top and on the right and a blank on the
// left, as the game's emblem has it, placed so the tabs stay inside the square.
struct PieceGeometry {
  double s, h, tr, cx, cy, rim;
  explicit PieceGeometry(double size) {
    s = size * 0.70;
    h = s * 0.5;
    tr = s * 0.17;
    const double reach = h + tr * 1.75;  // the tab's far edge from the body's centre
    cx = (size - (h + reach)) / 2 + h;
    cy = (size - (h + reach)) / 2 + reach;
    rim = std::max(1.0, size * 0.035);
  }
  Sdf Shape() const {
    Sdf body = RoundRect(cx - h, cy - h, cx + h, cy + h, s * 0.06);
    Sdf tabTop = Union(Circle(cx, cy - h - tr * 0.75, tr),
                       RoundRect(cx - tr * 0.55, cy - h - tr, cx + tr * 0.55, cy - h + 1, 0.5));
    Sdf tabRight = Union(Circle(cx + h + tr * 0.75, cy, tr),
                         RoundRect(cx + h - 1, cy - tr * 0.55, cx + h + tr, cy + tr * 0.55, 0.5));
    Sdf blankLeft = Union(Circle(cx - h + tr * 0.75, cy, tr),
                          RoundRect(cx - h - 1, cy - tr * 0.55, cx - h + tr, cy + tr * 0.55, 0.5));
    return Subtract(Union(Union(body, tabTop), tabRight), blankLeft);
  }
};

// The region of the picture shrunk (or grown) to size x size by area averaging.
Canvas Region(const Canvas& picture, int size) {
  Canvas c(size, size);
  const double step = kRegionSide / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double x0 = kRegionX + x * step, x1 = x0 + step, y0 = kRegionY + y * step,
                   y1 = y0 + step;
      Color acc{0, 0, 0};
      double area = 0;
      for (int py = static_cast<int>(y0); py < y1; ++py)
        for (int px = static_cast<int>(x0); px < x1; ++px) {
          const double a = (std::min(x1, px + 1.0) - std::max(x0, static_cast<double>(px))) *
                           (std::min(y1, py + 1.0) - std::max(y0, static_cast<double>(py)));
          acc = Add(acc, Scale(picture.GetC(std::min(px, picture.Width() - 1),
                                            std::min(py, picture.Height() - 1)),
                               a));
          area += a;
        }
      c.Set(x, y, Pack(Scale(acc, 1.0 / area)));
    }
  return c;
}

// The icon as an 8-bit RGBA PNG: icons need their transparent ground, which the game's
// pictures never have.
void WriteRgbaPng(const std::string& path, int size, const std::vector<std::uint32_t>& argb) {
  std::vector<png_byte> bytes(argb.size() * 4);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    bytes[i * 4] = static_cast<png_byte>(argb[i] >> 16);
    bytes[i * 4 + 1] = static_cast<png_byte>(argb[i] >> 8);
    bytes[i * 4 + 2] = static_cast<png_byte>(argb[i]);
    bytes[i * 4 + 3] = static_cast<png_byte>(argb[i] >> 24);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr))
    throw media::GameError("Cannot write \"" + path + "\": " + image.message);
}

// Up to 256 colours for an icon's pixels (0xAARRGGBB): the fully transparent ground one entry,
// the rest cut by median cut over red, green, blue and alpha, weighted by how many pixels have
// each colour; every pixel is then the nearest entry. A page's icons are about half the size
// as a palette PNG, and the page has a budget.
struct Palette {
  std::vector<png_byte> entries;  // RGBA, 4 bytes an entry
  std::vector<png_byte> index;    // one an icon pixel
};

Palette Quantize(const std::vector<std::uint32_t>& argb) {
  constexpr std::size_t kColours = 256;
  const auto channel = [](std::uint32_t c, int k) {
    return static_cast<int>(c >> (8 * k) & 0xffu);
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;  // colour, pixels
  {
    std::vector<std::uint32_t> sorted;
    for (std::uint32_t p : argb)
      if (p >> 24 != 0) sorted.push_back(p);
    std::sort(sorted.begin(), sorted.end());
    for (std::uint32_t p : sorted) {
      if (seen.empty() || seen.back().first != p)
        seen.emplace_back(p, 1);
      else
        ++seen.back().second;
    }
  }
  struct Box {
    std::size_t begin, end;
  };
  std::vector<Box> boxes;
  if (!seen.empty()) boxes.push_back({0, seen.size()});
  // The widest channel of a box and its width.
  const auto widest = [&](const Box& b) {
    int best = 0, width = -1;
    for (int k = 0; k < 4; ++k) {
      int lo = 255, hi = 0;
      for (std::size_t i = b.begin; i < b.end; ++i) {
        lo = std::min(lo, channel(seen[i].first, k));
        hi = std::max(hi, channel(seen[i].first, k));
      }
      if (hi - lo > width) {
        width = hi - lo;
        best = k;
      }
    }
    return std::pair<int, int>(best, width);
  };
  while (boxes.size() < kColours - 1) {
    std::size_t pick = boxes.size();
    int pickWidth = 0, pickChannel = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].end - boxes[b].begin < 2) continue;
      const auto [k, width] = widest(boxes[b]);
      if (width > pickWidth) {
        pick = b;
        pickWidth = width;
        pickChannel = k;
      }
    }
    if (pick == boxes.size()) break;  // every colour has an entry of its own
    const Box b = boxes[pick];
    std::sort(seen.begin() + static_cast<std::ptrdiff_t>(b.begin),
              seen.begin() + static_cast<std::ptrdiff_t>(b.end), [&](const auto& x, const auto& y) {
                return channel(x.first, pickChannel) < channel(y.first, pickChannel);
              });
    std::uint64_t total = 0, run = 0;
    for (std::size_t i = b.begin; i < b.end; ++i) total += seen[i].second;
    std::size_t cut = b.begin + 1;
    for (std::size_t i = b.begin; i + 1 < b.end; ++i) {
      run += seen[i].second;
      cut = i + 1;
      if (2 * run >= total) break;
    }
    boxes[pick] = {b.begin, cut};
    boxes.push_back({cut, b.end});
  }
  Palette out;
  out.entries = {0, 0, 0, 0};
  std::vector<std::array<int, 4>> colours = {{0, 0, 0, 0}};
  for (const Box& b : boxes) {
    std::array<std::uint64_t, 4> sum{};
    std::uint64_t n = 0;
    for (std::size_t i = b.begin; i < b.end; ++i) {
      for (int k = 0; k < 4; ++k)
        sum[k] += static_cast<std::uint64_t>(channel(seen[i].first, k)) * seen[i].second;
      n += seen[i].second;
    }
    std::array<int, 4> c{};
    for (int k = 0; k < 4; ++k) c[k] = static_cast<int>((sum[k] + n / 2) / n);
    colours.push_back(c);
    // Channels 2, 1, 0, 3 of 0xAARRGGBB are red, green, blue, alpha.
    for (int k : {2, 1, 0, 3}) out.entries.push_back(static_cast<png_byte>(c[k]));
  }
  out.index.reserve(argb.size());
  std::unordered_map<std::uint32_t, png_byte> nearest;  // remembered, by colour
  for (std::uint32_t p : argb) {
    if (p >> 24 == 0) {
      out.index.push_back(0);
      continue;
    }
    auto at = nearest.find(p);
    if (at == nearest.end()) {
      int best = 1, bestDistance = INT_MAX;
      for (std::size_t e = 1; e < colours.size(); ++e) {
        int d = 0;
        for (int k = 0; k < 4; ++k) {
          const int v = channel(p, k) - colours[e][static_cast<std::size_t>(k)];
          d += v * v;
        }
        if (d < bestDistance) {
          bestDistance = d;
          best = static_cast<int>(e);
        }
      }
      at = nearest.emplace(p, static_cast<png_byte>(best)).first;
    }
    out.index.push_back(at->second);
  }
  return out;
}

// The icon as a palette PNG of up to 256 colours (Quantize).
void WritePalettePng(const std::string& path, int size, const std::vector<std::uint32_t>& argb) {
  const Palette palette = Quantize(argb);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.entries.size() / 4);
  if (!png_image_write_to_file(&image, path.c_str(), 0, palette.index.data(), 0,
                               palette.entries.data()))
    throw media::GameError("Cannot write \"" + path + "\": " + image.message);
}

std::string Hex6(Color c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", Pack(c) & 0xffffffu);
  return buf;
}

}  // namespace

std::vector<std::uint32_t> PaintIcon(const Canvas& picture, int size) {
  const PieceGeometry g(size);
  const Sdf shape = g.Shape();
  const Sdf outer = Offset(shape, g.rim);
  const Canvas region = Region(picture, size);
  Canvas c(size, size, Pack(pal::kGold));
  const Box all{0, 0, size, size};
  // The gold rim, lit along its top, then the picture inside it with the game's bevel.
  c.FillShapeIn(all, outer,
                VGradient(g.cy - g.h - 2 * g.tr, g.cy + g.h,
                          {{0.0, pal::kGoldLight}, {1.0, pal::kGoldDark}}));
  c.FillShapeIn(all, shape, [&](double x, double y) {
    return region.GetC(std::clamp(static_cast<int>(x), 0, size - 1),
                       std::clamp(static_cast<int>(y), 0, size - 1));
  });
  if (size >= 32) c.Bevel(shape, all, g.s * 0.05 + 1.0, 0.3, 0.3);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double cover = std::clamp(0.5 - outer(x + 0.5, y + 0.5), 0.0, 1.0);
      const auto alpha = static_cast<std::uint32_t>(std::lround(cover * 255));
      out[static_cast<std::size_t>(y) * size + x] =
          alpha == 0 ? 0 : alpha << 24 | (c.Get(x, y) & 0xffffffu);
    }
  return out;
}

std::string IconSvg(const Canvas& picture) {
  constexpr int kSize = 256;
  const PieceGeometry g(kSize);
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(2);
  // The piece's parts; the blank is cut out by a mask.
  auto parts = [&](std::ostringstream& p) {
    p << "<rect x='" << g.cx - g.h << "' y='" << g.cy - g.h << "' width='" << g.s << "' height='"
      << g.s << "' rx='" << g.s * 0.06 << "'/>"
      << "<circle cx='" << g.cx << "' cy='" << g.cy - g.h - g.tr * 0.75 << "' r='" << g.tr << "'/>"
      << "<rect x='" << g.cx - g.tr * 0.55 << "' y='" << g.cy - g.h - g.tr << "' width='"
      << g.tr * 1.1 << "' height='" << g.tr + 1 << "'/>"
      << "<circle cx='" << g.cx + g.h + g.tr * 0.75 << "' cy='" << g.cy << "' r='" << g.tr << "'/>"
      << "<rect x='" << g.cx + g.h - 1 << "' y='" << g.cy - g.tr * 0.55 << "' width='" << g.tr + 1
      << "' height='" << g.tr * 1.1 << "'/>";
  };
  auto blank = [&](double grow) {
    std::ostringstream p;
    p.setf(std::ios::fixed);
    p.precision(2);
    p << "<circle cx='" << g.cx - g.h + g.tr * 0.75 << "' cy='" << g.cy << "' r='" << g.tr + grow
      << "'/>"
      << "<rect x='" << g.cx - g.h - 1 - grow << "' y='" << g.cy - g.tr * 0.55 - grow << "' width='"
      << g.tr + 1 + 2 * grow << "' height='" << g.tr * 1.1 + 2 * grow << "'/>";
    return p.str();
  };
  std::ostringstream shapes;
  shapes.setf(std::ios::fixed);
  shapes.precision(2);
  parts(shapes);
  o << "<?xml version='1.0' encoding='UTF-8'?>\n"
    << "<svg xmlns='http://www.w3.org/2000/svg' width='" << kSize << "' height='" << kSize
    << "' viewBox='0 0 " << kSize << ' ' << kSize << "'>\n<defs>\n";
  // The picture's colours down the piece: each stop the average of one band of rows.
  o << "<linearGradient id='picture' gradientUnits='userSpaceOnUse' x1='0' y1='"
    << g.cy - g.h - 2 * g.tr << "' x2='0' y2='" << g.cy + g.h << "'>\n";
  constexpr int kStops = 12;
  for (int i = 0; i < kStops; ++i) {
    const int y0 = static_cast<int>(kRegionY + kRegionSide * i / kStops),
              y1 = static_cast<int>(kRegionY + kRegionSide * (i + 1) / kStops);
    Color acc{0, 0, 0};
    int n = 0;
    for (int y = y0; y < y1 && y < picture.Height(); ++y)
      for (int x = static_cast<int>(kRegionX); x < kRegionX + kRegionSide && x < picture.Width();
           x += 2, ++n)
        acc = Add(acc, picture.GetC(x, y));
    o << "<stop offset='" << (i + 0.5) / kStops << "' stop-color='"
      << Hex6(Scale(acc, 1.0 / std::max(n, 1))) << "'/>\n";
  }
  o << "</linearGradient>\n"
    << "<linearGradient id='gold' gradientUnits='userSpaceOnUse' x1='0' y1='"
    << g.cy - g.h - 2 * g.tr << "' x2='0' y2='" << g.cy + g.h << "'><stop offset='0' stop-color='"
    << Hex6(pal::kGoldLight) << "'/><stop offset='1' stop-color='" << Hex6(pal::kGoldDark)
    << "'/></linearGradient>\n"
    << "<mask id='cut'><rect width='" << kSize << "' height='" << kSize
    << "' fill='white'/><g fill='black'>" << blank(0) << "</g></mask>\n"
    << "<mask id='cutRim'><rect width='" << kSize << "' height='" << kSize
    << "' fill='white'/><g fill='black'>" << blank(-g.rim) << "</g></mask>\n</defs>\n";
  o << "<g mask='url(#cutRim)' fill='url(#gold)' stroke='url(#gold)' stroke-width='" << 2 * g.rim
    << "'>" << shapes.str() << "</g>\n"
    << "<g mask='url(#cut)' fill='url(#picture)'>" << shapes.str() << "</g>\n</svg>\n";
  return o.str();
}

void WriteIcons(const std::string& dir, const std::string& name, const Canvas& picture) {
  namespace fs = std::filesystem;
  for (int size : kIconSizes) {
    const fs::path folder =
        fs::path(dir) / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    fs::create_directories(folder);
    WriteRgbaPng((folder / (name + ".png")).string(), size, PaintIcon(picture, size));
  }
  const fs::path scalable = fs::path(dir) / "hicolor" / "scalable" / "apps";
  fs::create_directories(scalable);
  const fs::path svg = scalable / (name + ".svg");
  std::ofstream out(svg, std::ios::binary);
  out << IconSvg(picture);
  if (!out.flush()) throw media::GameError("Cannot write \"" + svg.string() + "\"");
}

std::vector<std::uint32_t> PaintMaskableIcon(const Canvas& picture, int size) {
  // A phone's mask keeps at least the circle of four fifths of the side: the piece's square,
  // three fifths of the side, lies inside it with its tabs.
  const int inner = size * 3 / 5;
  const int at = (size - inner) / 2;
  const std::vector<std::uint32_t> piece = PaintIcon(picture, inner);
  const std::uint32_t ground = Pack(pal::kNavy) & 0xffffffu;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * size, 0xff000000u | ground);
  for (int y = 0; y < inner; ++y)
    for (int x = 0; x < inner; ++x) {
      const std::uint32_t p = piece[static_cast<std::size_t>(y) * inner + x];
      const std::uint32_t a = p >> 24;
      std::uint32_t mixed = 0xff000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t fg = p >> shift & 0xffu, bg = ground >> shift & 0xffu;
        mixed |= ((fg * a + bg * (255 - a) + 127) / 255) << shift;
      }
      out[static_cast<std::size_t>(y + at) * size + x + at] = mixed;
    }
  return out;
}

void WriteWebIcons(const std::string& dir, const Canvas& picture) {
  namespace fs = std::filesystem;
  fs::create_directories(dir);
  WritePalettePng((fs::path(dir) / "icon-192.png").string(), 192, PaintIcon(picture, 192));
  WritePalettePng((fs::path(dir) / "icon-maskable-512.png").string(), 512,
                  PaintMaskableIcon(picture, 512));
}

}  // namespace tamsor::art
