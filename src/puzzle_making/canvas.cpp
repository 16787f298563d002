// canvas.cpp: the painter's toolbox: blending, smooth shapes, masks, blurs and bevels.
#include "puzzle_making/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "puzzle_making/dmath.h"

namespace tamsor::puzzle_making {

// Paints RGB pixels by evaluating distance and colour functions at pixel centres. A signed
// distance becomes coverage, coverage times opacity becomes a weight, and Blend mixes in doubles
// before Pack rounds back to 8 bits. Soft masks follow the same route after Blur or Dilate has
// reworked them. Set, Blend and AddLight also mark the pixel in touched_, and ToKeyedItem keeps
// only marked pixels, so ClearTouched must come after the backdrop and before the artwork. The
// shape functions return closures that own their inputs and can be nested freely.
Color Hex(std::uint32_t rgb) {
  return {static_cast<double>((rgb >> 16) & 0xFF), static_cast<double>((rgb >> 8) & 0xFF),
          static_cast<double>(rgb & 0xFF)};
}

// Rounds to nearest, then clamps: 127.5 gives 128, 300 gives 255 and -3 gives 0. Sums and lights
// may therefore leave 0..255 until they are packed.
static int Channel(double v) {
  v = std::floor(v + 0.5);
  return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
}

std::uint32_t Pack(Color c) {
  return (static_cast<std::uint32_t>(Channel(c.r)) << 16) |
         (static_cast<std::uint32_t>(Channel(c.g)) << 8) | static_cast<std::uint32_t>(Channel(c.b));
}

Color Mix(Color a, Color b, double t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}
Color Scale(Color c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
double Luma(Color c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// ---- masks ----

static void BoxPass(std::vector<double>& v, int n, int stride, int count, int lineStride, int r,
                    std::vector<double>& tmp) {
  // The line is copied first because v is overwritten in place while the running sum still needs
  // the old values.
  tmp.resize(static_cast<std::size_t>(n));
  double inv = 1.0 / (2 * r + 1);
  for (int line = 0; line < count; ++line) {
    std::size_t base = static_cast<std::size_t>(line) * lineStride;
    for (int i = 0; i < n; ++i) tmp[i] = v[base + static_cast<std::size_t>(i) * stride];
    double sum = 0.0;
    // Samples beyond the ends count as zero but the divisor stays 2r + 1, so coverage fades at the
    // mask's border.
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? tmp[i] : 0.0;
    for (int i = 0; i < n; ++i) {
      v[base + static_cast<std::size_t>(i) * stride] = sum * inv;
      int out = i - r, in = i + r + 1;
      if (out >= 0) sum -= tmp[out];
      if (in < n) sum += tmp[in];
    }
  }
}

Mask Blur(const Mask& m, int radius) {
  Mask out = m;
  if (radius <= 0) return out;
  std::vector<double> tmp;
  // Three passes of half-width r reach 3r pixels: radius 8 gives r = 4 and a reach of 12. The
  // minimum of 1 keeps radius 1 from doing nothing.
  int r = std::max(1, radius / 2);
  for (int pass = 0; pass < 3; ++pass) {
    // Rows first, with neighbours 1 apart, then columns, with neighbours a full width apart.
    BoxPass(out.a, out.width, 1, out.height, out.width, r, tmp);
    BoxPass(out.a, out.height, out.width, out.width, 1, r, tmp);
  }
  return out;
}

Mask Dilate(const Mask& m, int radius) {
  Mask out(m.width, m.height);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      double best = 0.0;
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
          if (d > radius + 0.5) continue;
          // Full weight up to `radius`, then falling off. For radius 2, the offset (1, 2) at
          // distance 2.24 weighs 0.76, while (2, 2) at 2.83 is already skipped above.
          double w = Clamp01(radius + 0.5 - d + 0.5);
          best = std::max(best, m.At(x + dx, y + dy) * w);
        }
      out.Ref(x, y) = best;
    }
  return out;
}

// Coverage is 0.5 minus the distance at the pixel centre: 0.5 on the edge, 1 from half a pixel
// inside, 0 from half a pixel outside.
Mask ShapeMask(int w, int h, const Sdf& sdf) {
  Mask m(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.Ref(x, y) = Clamp01(0.5 - sdf(x + 0.5, y + 0.5));
  return m;
}

// ---- canvas ----

Canvas::Canvas(int w, int h, std::uint32_t fill)
    : width_(w), height_(h), px_(static_cast<std::size_t>(w) * h, fill), touched_(px_.size(), 0) {}

// Reads outside take the nearest border pixel, whereas writes outside are dropped. The canvas must
// have at least one pixel.
std::uint32_t Canvas::Get(int x, int y) const {
  x = Clampi(x, 0, width_ - 1);
  y = Clampi(y, 0, height_ - 1);
  return px_[static_cast<std::size_t>(y) * width_ + x];
}

void Canvas::Set(int x, int y, std::uint32_t rgb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::size_t i = static_cast<std::size_t>(y) * width_ + x;
  // Dropping the top byte lets ToKeyedItem compare painted pixels with kKey directly.
  px_[i] = rgb & 0xFFFFFF;
  touched_[i] = 1;
}

void Canvas::Blend(int x, int y, Color c, double a) {
  // Zero opacity returns before the mark is set, so a pixel that gets no paint stays transparent
  // in a keyed item.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0.0) return;
  if (a > 1.0) a = 1.0;
  std::size_t i = static_cast<std::size_t>(y) * width_ + x;
  px_[i] = Pack(Mix(Hex(px_[i]), c, a));
  touched_[i] = 1;
}

// The strength has no upper limit here; Pack does the saturating, so 200 plus 100 at a = 1 ends at
// 255.
void Canvas::AddLight(int x, int y, Color c, double a) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0.0) return;
  std::size_t i = static_cast<std::size_t>(y) * width_ + x;
  px_[i] = Pack(Add(Hex(px_[i]), Scale(c, a)));
  touched_[i] = 1;
}

void Canvas::FillShapeIn(Box box, const Sdf& sdf, const Shader& shader, double opacity) {
  box.x0 = std::max(box.x0, 0);
  box.y0 = std::max(box.y0, 0);
  box.x1 = std::min(box.x1, width_);
  box.y1 = std::min(box.y1, height_);
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      double cx = x + 0.5, cy = y + 0.5;
      double cov = Clamp01(0.5 - sdf(cx, cy));
      // The shader runs only where the shape has coverage, and it gets the pixel centre in canvas
      // coordinates.
      if (cov > 0.0) Blend(x, y, shader(cx, cy), cov * opacity);
    }
}

void Canvas::FillShape(const Sdf& sdf, const Shader& shader, double opacity) {
  FillShapeIn({0, 0, width_, height_}, sdf, shader, opacity);
}

void Canvas::FillShape(const Sdf& sdf, Color c, double opacity) {
  FillShape(sdf, Solid(c), opacity);
}

// Overwrites through Set without blending, so the whole clipped box becomes touched.
void Canvas::Paint(Box box, const Shader& shader) {
  for (int y = std::max(0, box.y0); y < std::min(height_, box.y1); ++y)
    for (int x = std::max(0, box.x0); x < std::min(width_, box.x1); ++x)
      Set(x, y, Pack(shader(x + 0.5, y + 0.5)));
}

void Canvas::DrawMask(const Mask& m, int ox, int oy, const Shader& shader, double opacity) {
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      double a = m.a[static_cast<std::size_t>(y) * m.width + x] * opacity;
      // The shader sees canvas coordinates, not mask ones, so a gradient stays in place wherever
      // the mask is put.
      if (a > 0.0) Blend(ox + x, oy + y, shader(ox + x + 0.5, oy + y + 0.5), a);
    }
}

void Canvas::DrawMask(const Mask& m, int ox, int oy, Color c, double opacity) {
  DrawMask(m, ox, oy, Solid(c), opacity);
}

void Canvas::Bevel(const Sdf& sdf, Box box, double width, double light, double shade) {
  // Unit vector towards the top left, as y grows downwards.
  const double lx = -0.70710678118654752, ly = -0.70710678118654752;
  for (int y = std::max(0, box.y0); y < std::min(height_, box.y1); ++y)
    for (int x = std::max(0, box.x0); x < std::min(width_, box.x1); ++x) {
      double cx = x + 0.5, cy = y + 0.5;
      double d = sdf(cx, cy);
      if (d > 0.5 || d < -width) continue;
      // Central differences give the outward slope of the distance, that is, the direction the rim
      // faces.
      double gx = sdf(cx + 0.5, cy) - sdf(cx - 0.5, cy);
      double gy = sdf(cx, cy + 0.5) - sdf(cx, cy - 0.5);
      double len = std::sqrt(gx * gx + gy * gy);
      // Where the slope vanishes, as at a circle's centre, there is no direction to light and the
      // division below would fail.
      if (len < 1e-9) continue;
      double facing = (gx * lx + gy * ly) / len;
      // Strongest at the edge and zero at `width` inside: with width 4, a point 1 pixel in gets
      // 0.75. If it faces the light squarely and light is 0.4, white is blended at 0.3.
      double depth = 1.0 - Clamp01(-d / width);
      double cov = Clamp01(0.5 - d);
      double f = facing * depth * cov;
      if (f > 0)
        Blend(x, y, Hex(0xFFFFFF), f * light);
      else
        Blend(x, y, Hex(0x000000), -f * shade);
    }
}

// The shadow also covers the area under the shape, so draw it before filling the shape.
void Canvas::Shadow(const Sdf& sdf, Box box, int dx, int dy, int blur, Color c, double opacity) {
  // The padding must hold the whole blur or the shadow would end in a hard line. Blur 8 reaches 12
  // pixels and gets 18.
  int pad = blur * 2 + 2;
  int w = box.x1 - box.x0 + 2 * pad, h = box.y1 - box.y0 + 2 * pad;
  int ox = box.x0 - pad + dx, oy = box.y0 - pad + dy;
  Mask m =
      ShapeMask(w, h, [&](double x, double y) { return sdf(x + box.x0 - pad, y + box.y0 - pad); });
  DrawMask(Blur(m, blur), ox, oy, c, opacity);
}

// Parts beyond the border repeat the edge pixels, through Get. The copy starts with nothing
// touched, so a keyed item made from it shows only what is painted on it later.
Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.px_[static_cast<std::size_t>(j) * w + i] = Get(x + i, y + j);
  return out;
}

// Copies src's untouched pixels too and marks them all as touched here; what falls outside is
// dropped by Set.
void Canvas::Paste(const Canvas& src, int x, int y) {
  for (int j = 0; j < src.height_; ++j)
    for (int i = 0; i < src.width_; ++i)
      Set(x + i, y + j, src.px_[static_cast<std::size_t>(j) * src.width_ + i]);
}

void Canvas::ClearTouched() { std::fill(touched_.begin(), touched_.end(), 0); }

media::ImageItem Canvas::ToItem() const {
  media::ImageItem item;
  item.width = width_;
  item.height = height_;
  item.pixels = px_;
  return item;
}

media::ImageItem Canvas::ToKeyedItem() const {
  media::ImageItem item = ToItem();
  item.transparent = true;
  item.transparentColor = kKey;
  for (std::size_t i = 0; i < item.pixels.size(); ++i) {
    // The marks decide, not the colour, so artwork painted in the canvas's own fill colour still
    // survives.
    if (!touched_[i])
      item.pixels[i] = kKey;
    else if (item.pixels[i] == kKey)
      item.pixels[i] = kKey - 0x010000;  // one step less red: never mistaken for the key
  }
  return item;
}

// ---- shapes ----

Sdf Circle(double cx, double cy, double r) {
  return
      [=](double x, double y) { return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r; };
}

Sdf Ellipse(double cx, double cy, double rx, double ry) {
  // Distance scaled by the smaller radius: good enough for smooth edges.
  return [=](double x, double y) {
    double nx = (x - cx) / rx, ny = (y - cy) / ry;
    double k = std::sqrt(nx * nx + ny * ny);
    // With radii 10 and 5, a point 5 pixels past the long tip reads 2.5, so edges there are softer
    // than on the flat sides.
    return (k - 1.0) * (rx < ry ? rx : ry);
  };
}

Sdf RoundRect(double x0, double y0, double x1, double y1, double r) {
  double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
  // Half sizes of the inner box, shrunk by r; taking r off the distance at the end rounds the
  // corners.
  double hx = (x1 - x0) * 0.5 - r, hy = (y1 - y0) * 0.5 - r;
  return [=](double x, double y) {
    double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    double ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
    // Negative only inside the inner box, where the nearest side counts. A 20 x 10 box with r = 2
    // gives -3 - 2 = -5 at its centre.
    double inside = (qx > qy ? qx : qy);
    if (inside > 0) inside = 0;
    return std::sqrt(ox * ox + oy * oy) + inside - r;
  };
}

Sdf Capsule(double ax, double ay, double bx, double by, double r) {
  return [=](double x, double y) {
    double pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
    double len2 = bax * bax + bay * bay;
    // Clamping the projection to the segment makes the round ends; coinciding end points give a
    // circle.
    double h = len2 > 0 ? Clamp01((pax * bax + pay * bay) / len2) : 0.0;
    double dx = pax - bax * h, dy = pay - bay * h;
    return std::sqrt(dx * dx + dy * dy) - r;
  };
}

Sdf Polygon(std::vector<std::pair<double, double>> pts) {
  return [pts = std::move(pts)](double x, double y) {
    double best = 1e30;
    bool inside = false;
    std::size_t n = pts.size();
    // j trails i by one, starting at the last point, so the outline closes itself. With no points
    // the distance stays huge and nothing is covered.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      double ax = pts[j].first, ay = pts[j].second, bx = pts[i].first, by = pts[i].second;
      double ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
      double len2 = ex * ex + ey * ey;
      double h = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0.0;
      double dx = wx - ex * h, dy = wy - ey * h;
      double d2 = dx * dx + dy * dy;
      if (d2 < best) best = d2;
      // Counts crossings to the right of the point, odd meaning inside. The one-sided comparison
      // counts a shared corner once and rules out level edges, so ey is never zero in the
      // division.
      if ((ay > y) != (by > y) && x < ax + (y - ay) * ex / ey) inside = !inside;
    }
    double d = std::sqrt(best);
    return inside ? -d : d;
  };
}

Sdf Union(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) {
    double p = a(x, y), q = b(x, y);
    return p < q ? p : q;
  };
}
// Negating b turns it inside out, and the larger distance keeps what is in a but not in b.
Sdf Subtract(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) {
    double p = a(x, y), q = -b(x, y);
    return p > q ? p : q;
  };
}
Sdf Intersect(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) {
    double p = a(x, y), q = b(x, y);
    return p > q ? p : q;
  };
}
// Folds the distance around the outline: a circle of radius 10 with halfWidth 2 becomes a band
// from 8 to 12.
Sdf Ring(Sdf a, double halfWidth) {
  return
      [a = std::move(a), halfWidth](double x, double y) { return std::fabs(a(x, y)) - halfWidth; };
}
// A positive `by` grows the shape, a negative one shrinks it.
Sdf Offset(Sdf a, double by) {
  return [a = std::move(a), by](double x, double y) { return a(x, y) - by; };
}
Sdf Translate(Sdf a, double dx, double dy) {
  return [a = std::move(a), dx, dy](double x, double y) { return a(x - dx, y - dy); };
}

// Stops must be in ascending order. Beyond the ends the end colour holds, two stops at one
// position make a hard step, and no stops give black.
Color GradientAt(const std::vector<std::pair<double, Color>>& stops, double t) {
  if (stops.empty()) return {};
  if (t <= stops.front().first) return stops.front().second;
  for (std::size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].first) {
      double span = stops[i].first - stops[i - 1].first;
      double k = span > 0 ? (t - stops[i - 1].first) / span : 1.0;
      return Mix(stops[i - 1].second, stops[i].second, k);
    }
  return stops.back().second;
}

// y0 and y1 must differ, since their difference is the divisor.
Shader VGradient(double y0, double y1, std::vector<std::pair<double, Color>> stops) {
  return [stops = std::move(stops), y0, y1](double, double y) {
    return GradientAt(stops, (y - y0) / (y1 - y0));
  };
}

Shader Solid(Color c) {
  return [=](double, double) { return c; };
}

void AppendCubic(std::vector<std::pair<double, double>>& pts, double x0, double y0, double x1,
                 double y1, double x2, double y2, double x3, double y3, int steps) {
  // Starting at 1 lets curves be chained without doubling the joint. The last t is exactly 1, so
  // the curve lands on its end point; steps of 0 adds nothing.
  for (int i = 1; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps, u = 1.0 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    pts.emplace_back(a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
  }
}

}  // namespace tamsor::puzzle_making
