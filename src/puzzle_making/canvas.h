// canvas.h: the painter's toolbox: an RGB canvas, soft masks, shapes with smooth edges,
// gradients, blurs and bevels, and the turning of a painted canvas into an image item.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "media/image.h"

namespace tamsor::puzzle_making {

// The colour key of every transparent item. No painted pixel is ever left equal to it.
constexpr std::uint32_t kKey = 0xFF00FF;

struct Color {
  double r = 0, g = 0, b = 0;  // 0..255
};
Color Hex(std::uint32_t rgb);
std::uint32_t Pack(Color c);
Color Mix(Color a, Color b, double t);
Color Scale(Color c, double k);
Color Add(Color a, Color b);
double Luma(Color c);

// A signed distance: negative inside the shape, in pixels.
using Sdf = std::function<double(double x, double y)>;
// The colour of a shape at a point.
using Shader = std::function<Color(double x, double y)>;

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
};

// A soft mask of coverage values 0..1.
struct Mask {
  int width = 0, height = 0;
  std::vector<double> a;
  Mask() = default;
  Mask(int w, int h) : width(w), height(h), a(static_cast<std::size_t>(w) * h, 0.0) {}
  double At(int x, int y) const {
    return (x < 0 || y < 0 || x >= width || y >= height)
               ? 0.0
               : a[static_cast<std::size_t>(y) * width + x];
  }
  double& Ref(int x, int y) { return a[static_cast<std::size_t>(y) * width + x]; }
};

// A box blur run three times, close to a Gaussian of the given radius.
Mask Blur(const Mask& m, int radius);
// Grows the mask by `radius` pixels (a soft maximum over a disc).
Mask Dilate(const Mask& m, int radius);
// Coverage of a shape over the whole mask.
Mask ShapeMask(int w, int h, const Sdf& sdf);

Shader Solid(Color c);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h, std::uint32_t fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t Get(int x, int y) const;
  Color GetC(int x, int y) const { return Hex(Get(x, y)); }
  void Set(int x, int y, std::uint32_t rgb);
  // Blends a colour over a pixel with opacity a (0..1); pixels outside are ignored.
  void Blend(int x, int y, Color c, double a);
  // Adds light: each channel grows by c * a, saturating.
  void AddLight(int x, int y, Color c, double a);

  // Fills the shape, edges smoothed over one pixel, within `box` (or the whole canvas).
  void FillShape(const Sdf& sdf, const Shader& shader, double opacity = 1.0);
  void FillShape(const Sdf& sdf, Color c, double opacity = 1.0);
  void FillShapeIn(Box box, const Sdf& sdf, const Shader& shader, double opacity = 1.0);
  void FillShapeIn(Box box, const Sdf& sdf, Color c, double opacity = 1.0) {
    FillShapeIn(box, sdf, Solid(c), opacity);
  }
  // Paints every pixel inside the box with a shader (for backgrounds and pictures).
  void Paint(Box box, const Shader& shader);
  // Composites a mask placed at (ox, oy) with a shader colour and opacity.
  void DrawMask(const Mask& m, int ox, int oy, const Shader& shader, double opacity = 1.0);
  void DrawMask(const Mask& m, int ox, int oy, Color c, double opacity = 1.0);
  // Lights and shades the rim of a shape: `width` pixels inside its edge, light from the top left.
  void Bevel(const Sdf& sdf, Box box, double width, double light, double shade);
  // A soft shadow of a shape, offset and blurred.
  void Shadow(const Sdf& sdf, Box box, int dx, int dy, int blur, Color c, double opacity);

  // Copies a region, or pastes another canvas at (x, y).
  Canvas Crop(int x, int y, int w, int h) const;
  void Paste(const Canvas& src, int x, int y);

  // Forgets which pixels have been painted: a keyed item (ToKeyedItem) keeps only the pixels
  // painted after this.
  void ClearTouched();

  // The canvas as an opaque item, or as a transparent item whose untouched pixels are the key.
  media::ImageItem ToItem() const;
  media::ImageItem ToKeyedItem() const;

  const std::vector<std::uint32_t>& Pixels() const { return px_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> px_;
  std::vector<std::uint8_t> touched_;
};

// Signed distances of the shapes the artwork is made of.
Sdf Circle(double cx, double cy, double r);
Sdf RoundRect(double x0, double y0, double x1, double y1, double r);
Sdf Capsule(double ax, double ay, double bx, double by, double r);
Sdf Polygon(std::vector<std::pair<double, double>> pts);
Sdf Ellipse(double cx, double cy, double rx, double ry);
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Ring(Sdf a, double halfWidth);
Sdf Offset(Sdf a, double by);
Sdf Translate(Sdf a, double dx, double dy);

// A vertical gradient through colour stops (t from 0 at y0 to 1 at y1).
Shader VGradient(double y0, double y1, std::vector<std::pair<double, Color>> stops);
Shader Solid(Color c);
Color GradientAt(const std::vector<std::pair<double, Color>>& stops, double t);

// Points along a cubic Bezier curve, end point included, start point left out.
void AppendCubic(std::vector<std::pair<double, double>>& pts, double x0, double y0, double x1,
                 double y1, double x2, double y2, double x3, double y3, int steps);

}  // namespace tamsor::puzzle_making
