// jigsaw.cpp: tabs and blanks along the inner edges, the owner map, and the piece sheet.
#include "puzzle_making/jigsaw.h"

#include <algorithm>
#include <cmath>

#include "puzzle_making/dmath.h"

namespace tamsor::puzzle_making {

namespace {

// Even-odd test of a pixel centre against a closed outline.
bool Inside(const std::vector<std::pair<double, double>>& pts, double x, double y) {
  bool in = false;
  std::size_t n = pts.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    double ax = pts[j].first, ay = pts[j].second, bx = pts[i].first, by = pts[i].second;
    if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) in = !in;
  }
  return in;
}

double Quantise(double v) { return std::floor(v * 64.0 + 0.5) / 64.0; }

}  // namespace

JigsawCut::JigsawCut(std::uint64_t seed) : owner_(static_cast<std::size_t>(kPictureW) * kPictureH) {
  Rng rng(seed);
  // Vertical edges between column c and c + 1: the tab reaches right or left.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c + 1 < kCols; ++c) {
      int left = r * kCols + c, right = left + 1;
      bool intoRight = rng.Int(2) == 0;
      double ex = (c + 1) * kCell, ey = r * kCell;
      if (intoRight)
        AddTab(left, right, ex, ey, 0, 1, 1, 0, rng);
      else
        AddTab(right, left, ex, ey, 0, 1, -1, 0, rng);
    }
  // Horizontal edges between row r and r + 1: the tab reaches down or up.
  for (int r = 0; r + 1 < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      int upper = r * kCols + c, lower = upper + kCols;
      bool intoLower = rng.Int(2) == 0;
      double ex = c * kCell, ey = (r + 1) * kCell;
      if (intoLower)
        AddTab(upper, lower, ex, ey, 1, 0, 0, 1, rng);
      else
        AddTab(lower, upper, ex, ey, 1, 0, 0, -1, rng);
    }

  for (int y = 0; y < kPictureH; ++y)
    for (int x = 0; x < kPictureW; ++x)
      owner_[static_cast<std::size_t>(y) * kPictureW + x] =
          static_cast<std::uint8_t>((y / kCell) * kCols + x / kCell);
  // A pixel inside a tab that lies in the cell the tab reaches into belongs to the tab's piece.
  // Tabs are kept apart (see AddTab), so the order of this loop changes nothing.
  for (const Tab& t : tabs_) {
    int intoCol = t.into % kCols, intoRow = t.into / kCols;
    for (int y = std::max(t.y0, intoRow * kCell); y <= std::min(t.y1, intoRow * kCell + kCell - 1);
         ++y)
      for (int x = std::max(t.x0, intoCol * kCell);
           x <= std::min(t.x1, intoCol * kCell + kCell - 1); ++x)
        if (Inside(t.outline, x + 0.5, y + 0.5))
          owner_[static_cast<std::size_t>(y) * kPictureW + x] = static_cast<std::uint8_t>(t.from);
  }
}

// One tab along the edge that starts at (ex, ey) and runs 50 pixels along (sx, sy); it bulges
// along the normal (nx, ny) into the piece `into`. The outline is the classic jigsaw knob: a
// base that leaves the edge smoothly, a narrow neck and a round head. Its sizes are chosen so
// the head stays under 19 pixels from the edge (inside the 20-pixel margin of the images) and
// so two tabs reaching into the same corner of a cell never touch: head radius at most 7.6,
// centre at most 11 deep and at most 2.3 pixels off the middle of the edge.
void JigsawCut::AddTab(int from, int into, double ex, double ey, double sx, double sy, double nx,
                       double ny, Rng& rng) {
  double c = 25.0 + rng.Range(-1.5, 1.5);  // where the neck stands along the edge
  double neck = rng.Range(4.3, 5.3);       // half width of the neck
  double r = rng.Range(7.0, 7.6);          // radius of the head
  double kd = rng.Range(10.0, 11.0);       // depth of the head's centre
  double tilt = rng.Range(-0.8, 0.8);      // the head leans a little to one side
  double flare = rng.Range(9.0, 11.0);     // how far along the edge the base starts
  double kc = c + tilt;
  const double k = 0.5523 * r;                   // control distance for a quarter circle
  std::vector<std::pair<double, double>> local;  // (along, depth)
  local.emplace_back(c - flare, 0.0);
  AppendCubic(local, c - flare, 0.0, c - flare * 0.45, 0.0, c - neck, 1.2, c - neck, 4.0, 8);
  AppendCubic(local, c - neck, 4.0, c - neck, 6.5, kc - r, kd - 4.0, kc - r, kd, 8);
  AppendCubic(local, kc - r, kd, kc - r, kd + k, kc - k, kd + r, kc, kd + r, 8);
  AppendCubic(local, kc, kd + r, kc + k, kd + r, kc + r, kd + k, kc + r, kd, 8);
  AppendCubic(local, kc + r, kd, kc + r, kd - 4.0, c + neck, 6.5, c + neck, 4.0, 8);
  AppendCubic(local, c + neck, 4.0, c + neck, 1.2, c + flare * 0.45, 0.0, c + flare, 0.0, 8);
  // Close the outline a hair behind the edge line so pixels right on it are decided cleanly.
  local.emplace_back(c + flare, -0.25);
  local.emplace_back(c - flare, -0.25);

  Tab t;
  t.from = from;
  t.into = into;
  double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
  for (auto [a, d] : local) {
    double x = Quantise(ex + sx * a + nx * d), y = Quantise(ey + sy * a + ny * d);
    t.outline.emplace_back(x, y);
    minx = std::min(minx, x);
    miny = std::min(miny, y);
    maxx = std::max(maxx, x);
    maxy = std::max(maxy, y);
  }
  t.x0 = std::max(0, static_cast<int>(std::floor(minx)) - 1);
  t.y0 = std::max(0, static_cast<int>(std::floor(miny)) - 1);
  t.x1 = std::min(kPictureW - 1, static_cast<int>(std::ceil(maxx)) + 1);
  t.y1 = std::min(kPictureH - 1, static_cast<int>(std::ceil(maxy)) + 1);
  tabs_.push_back(std::move(t));
}

int JigsawCut::Owner(int x, int y) const {
  if (x < 0 || y < 0 || x >= kPictureW || y >= kPictureH) return -1;
  return owner_[static_cast<std::size_t>(y) * kPictureW + x];
}

media::ImageItem CutPieces(const Canvas& picture, const JigsawCut& cut) {
  media::ImageItem item;
  item.width = kCols * kPieceSize;
  item.height = kRows * kPieceSize;
  item.patternWidth = kPieceSize;
  item.patternHeight = kPieceSize;
  item.transparent = true;
  item.transparentColor = kKey;
  item.pixels.assign(static_cast<std::size_t>(item.width) * item.height, kKey);
  // The bevel: outline pixels facing the top left catch a little light, those facing the
  // bottom right a little shade, so a loose piece reads as a piece. Two pixels deep and
  // faint, so the finished picture shows only hairline seams.
  const double weight[kBevelDepth + 1] = {0.0, 0.13, 0.06};
  for (int i = 0; i < kCols * kRows; ++i) {
    int col = i % kCols, row = i / kCols;
    for (int v = 0; v < kPieceSize; ++v)
      for (int u = 0; u < kPieceSize; ++u) {
        int x = col * kCell - kMargin + u, y = row * kCell - kMargin + v;
        if (cut.Owner(x, y) != i) continue;
        double light = 0.0;
        for (int d = 1; d <= kBevelDepth; ++d) {
          if (cut.Owner(x - d, y) != i) light += weight[d];
          if (cut.Owner(x, y - d) != i) light += weight[d];
          if (cut.Owner(x + d, y) != i) light -= weight[d];
          if (cut.Owner(x, y + d) != i) light -= weight[d];
        }
        Color c = picture.GetC(x, y);
        if (light > 0) c = Mix(c, Hex(0xFFFFFF), std::min(light, 0.35));
        if (light < 0) c = Mix(c, Hex(0x000000), std::min(-light, 0.4));
        std::uint32_t p = Pack(c);
        if (p == kKey) p = kKey - 0x010000;
        const std::size_t at = static_cast<std::size_t>(row * kPieceSize + v) * item.width +
                               static_cast<std::size_t>(col * kPieceSize + u);
        item.pixels[at] = p;
      }
  }
  return item;
}

}  // namespace tamsor::puzzle_making
