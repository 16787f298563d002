// image.cpp: image items and lists, the four drawing operations and loading a list from a file.
#include "media/image.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "media/dxg.h"
#include "media/game_error.h"

namespace tamsor::media {

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;
// Image-list files are a few megabytes; anything past this is not one of ours.
constexpr std::size_t kMaxListFileSize = std::size_t{64} << 20;

// Where pattern p sits in the picture, or nothing to draw at all.
struct PatternArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Columns and rows of patterns for the item's settings. Settings that make no sense (negative,
// a zero step, a pattern bigger than the picture) give no patterns, so nothing is drawn.
void PatternGrid(const ImageItem& item, std::int64_t& columns, std::int64_t& rows) {
  columns = 0;
  rows = 0;
  const std::int64_t pw = item.PatternWidth();
  const std::int64_t ph = item.PatternHeight();
  const std::int64_t sw = item.skipWidth;
  const std::int64_t sh = item.skipHeight;
  if (item.width <= 0 || item.height <= 0 || pw <= 0 || ph <= 0 || sw < 0 || sh < 0) return;
  if (item.pixels.size() != static_cast<std::size_t>(item.width) * item.height) return;
  columns = (item.width + sw) / (pw + sw);
  rows = (item.height + sh) / (ph + sh);
}

// Rule 1: an unprepared item, or a pattern outside 0..count-1, draws nothing.
bool FindPattern(const ImageItem& item, int pattern, PatternArea& area) {
  if (!item.prepared || pattern < 0) return false;
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(item, columns, rows);
  if (pattern >= columns * rows) return false;
  const std::int64_t column = pattern % columns;
  const std::int64_t row = pattern / columns;
  area.width = item.PatternWidth();
  area.height = item.PatternHeight();
  area.left = static_cast<int>(column * (area.width + std::int64_t{item.skipWidth}));
  area.top = static_cast<int>(row * (area.height + std::int64_t{item.skipHeight}));
  return true;
}

bool SurfaceUsable(const Surface& dest) {
  return dest.width > 0 && dest.height > 0 &&
         dest.pixels.size() == static_cast<std::size_t>(dest.width) * dest.height;
}

// A span [first, last) of target columns or rows that a stretched draw covers after clipping,
// as offsets from the rectangle's own left or top edge.
bool ClipSpan(std::int64_t start, std::int64_t length, int limit, std::int64_t& first,
              std::int64_t& last) {
  first = std::max<std::int64_t>(0, -start);
  last = std::min<std::int64_t>(length, std::int64_t{limit} - start);
  return first < last;
}

// Nearest sampling of a stretch: target offset i of n covers source floor(i * size / n).
// Steps through i one by one without a division per pixel; the result is the same exact
// quotient at every step.
class StretchStep {
 public:
  StretchStep(std::int64_t first, std::int64_t size, std::int64_t n)
      : n_(n), whole_(size / n), part_(size % n) {
    const std::int64_t start = first * size;
    index_ = start / n;
    rest_ = start % n;
  }
  std::int64_t Index() const { return index_; }
  void Next() {
    index_ += whole_;
    rest_ += part_;
    if (rest_ >= n_) {
      rest_ -= n_;
      ++index_;
    }
  }

 private:
  std::int64_t n_;
  std::int64_t whole_;
  std::int64_t part_;
  std::int64_t index_ = 0;
  std::int64_t rest_ = 0;
};

// The stretched draws share everything but the per-channel rule.
template <typename Blend>
void DrawStretched(const ImageItem& item, Surface& dest, Rect rect, int pattern, int alpha,
                   Blend blend) {
  if (alpha <= 0 || rect.left >= rect.right || rect.top >= rect.bottom) return;
  PatternArea area;
  if (!FindPattern(item, pattern, area) || !SurfaceUsable(dest)) return;
  const std::int64_t rw = std::int64_t{rect.right} - rect.left;
  const std::int64_t rh = std::int64_t{rect.bottom} - rect.top;
  std::int64_t i0 = 0;
  std::int64_t i1 = 0;
  std::int64_t j0 = 0;
  std::int64_t j1 = 0;
  if (!ClipSpan(rect.left, rw, dest.width, i0, i1) || !ClipSpan(rect.top, rh, dest.height, j0, j1))
    return;
  const bool keyed = item.transparent;
  const std::uint32_t key = item.transparentColor & kRgbMask;
  const int a = std::min(alpha, 255);
  const StretchStep firstColumn(i0, area.width, rw);
  StretchStep sy(j0, area.height, rh);
  for (std::int64_t j = j0; j < j1; ++j, sy.Next()) {
    const std::uint32_t* src =
        item.pixels.data() + static_cast<std::size_t>(area.top + sy.Index()) * item.width +
        area.left;
    std::uint32_t* dst = dest.Row(static_cast<int>(rect.top + j)) + (rect.left + i0);
    StretchStep sx = firstColumn;
    for (std::int64_t i = i0; i < i1; ++i, ++dst, sx.Next()) {
      const std::uint32_t s = src[sx.Index()] & kRgbMask;
      if (keyed && s == key) continue;
      *dst = blend(s, *dst & kRgbMask, a);
    }
  }
}

// cos and sin of a turn of a/256, exact at the quarter turns so that a piece turned by 64,
// 128 or 192 lands on whole pixels with no rounding crumbs.
void TurnCosSin(int a, double& c, double& s) {
  switch (a) {
    case 0: c = 1; s = 0; return;
    case 64: c = 0; s = 1; return;
    case 128: c = -1; s = 0; return;
    case 192: c = 0; s = -1; return;
    default: {
      const double theta = a * (2.0 * std::numbers::pi / 256.0);
      c = std::cos(theta);
      s = std::sin(theta);
    }
  }
}

}  // namespace

int ImageItem::PatternCount() const {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(*this, columns, rows);
  return static_cast<int>(std::min<std::int64_t>(columns * rows, INT_MAX));
}

int ImageItem::PatternLeft(int p) const {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(*this, columns, rows);
  if (columns <= 0 || p < 0) return 0;
  return static_cast<int>((p % columns) * (PatternWidth() + std::int64_t{skipWidth}));
}

int ImageItem::PatternTop(int p) const {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  PatternGrid(*this, columns, rows);
  if (columns <= 0 || p < 0) return 0;
  return static_cast<int>((p / columns) * (PatternHeight() + std::int64_t{skipHeight}));
}

void ImageItem::DrawImage(Surface& dest, int x, int y, int pattern) const {
  PatternArea area;
  if (!FindPattern(*this, pattern, area) || !SurfaceUsable(dest)) return;
  std::int64_t i0 = 0;
  std::int64_t i1 = 0;
  std::int64_t j0 = 0;
  std::int64_t j1 = 0;
  if (!ClipSpan(x, area.width, dest.width, i0, i1) ||
      !ClipSpan(y, area.height, dest.height, j0, j1))
    return;
  const std::int64_t count = i1 - i0;
  const std::uint32_t key = transparentColor & kRgbMask;
  for (std::int64_t j = j0; j < j1; ++j) {
    const std::uint32_t* src =
        pixels.data() + static_cast<std::size_t>(area.top + j) * width + area.left + i0;
    std::uint32_t* dst = dest.Row(static_cast<int>(y + j)) + (x + i0);
    if (transparent) {
      for (std::int64_t i = 0; i < count; ++i) {
        const std::uint32_t s = src[i] & kRgbMask;
        if (s != key) dst[i] = s;
      }
    } else {
      for (std::int64_t i = 0; i < count; ++i) dst[i] = src[i] & kRgbMask;
    }
  }
}

void ImageItem::DrawImageAdd(Surface& dest, Rect rect, int pattern, int alpha) const {
  if (alpha >= 255) {
    DrawStretched(*this, dest, rect, pattern, alpha, [](std::uint32_t s, std::uint32_t d, int) {
      const std::uint32_t r = std::min<std::uint32_t>(255, (d >> 16) + (s >> 16));
      const std::uint32_t g = std::min<std::uint32_t>(255, ((d >> 8) & 0xFF) + ((s >> 8) & 0xFF));
      const std::uint32_t b = std::min<std::uint32_t>(255, (d & 0xFF) + (s & 0xFF));
      return r << 16 | g << 8 | b;
    });
  } else {
    DrawStretched(*this, dest, rect, pattern, alpha, [](std::uint32_t s, std::uint32_t d, int a) {
      const auto weight = static_cast<std::uint32_t>(a);
      const std::uint32_t r = std::min<std::uint32_t>(255, (d >> 16) + (((s >> 16) * weight) >> 8));
      const std::uint32_t g =
          std::min<std::uint32_t>(255, ((d >> 8) & 0xFF) + ((((s >> 8) & 0xFF) * weight) >> 8));
      const std::uint32_t b = std::min<std::uint32_t>(255, (d & 0xFF) + (((s & 0xFF) * weight) >> 8));
      return r << 16 | g << 8 | b;
    });
  }
}

void ImageItem::DrawImageAlpha(Surface& dest, Rect rect, int pattern, int alpha) const {
  if (alpha >= 255) {
    DrawStretched(*this, dest, rect, pattern, alpha,
                  [](std::uint32_t s, std::uint32_t, int) { return s; });
  } else {
    // (s - d) * a may be negative; >> on a negative int is an arithmetic shift (C++20), so
    // this is floor((s - d) * a / 256), rounding down on both sides of zero.
    DrawStretched(*this, dest, rect, pattern, alpha, [](std::uint32_t s, std::uint32_t d, int a) {
      const auto mix = [a](std::uint32_t sc, std::uint32_t dc) {
        const int di = static_cast<int>(dc);
        return static_cast<std::uint32_t>(di + (((static_cast<int>(sc) - di) * a) >> 8));
      };
      return mix(s >> 16, d >> 16) << 16 | mix((s >> 8) & 0xFF, (d >> 8) & 0xFF) << 8 |
             mix(s & 0xFF, d & 0xFF);
    });
  }
}

// Negative widths or heights draw nothing: the scaled pattern (0..width, 0..height) is empty.
void ImageItem::DrawImageRotated(Surface& dest, int x, int y, int width_, int height_,
                                 int pattern, double centerX, double centerY, int angle) const {
  if (width_ <= 0 || height_ <= 0) return;
  PatternArea area;
  if (!FindPattern(*this, pattern, area) || !SurfaceUsable(dest)) return;
  const double cxReal = std::trunc(centerX * width_);
  const double cyReal = std::trunc(centerY * height_);
  // A centre far outside the picture (or not a number) cannot put anything on the surface.
  constexpr double kFar = 1e9;
  if (!(std::fabs(cxReal) < kFar) || !(std::fabs(cyReal) < kFar)) return;
  const std::int64_t cx = static_cast<std::int64_t>(cxReal);
  const std::int64_t cy = static_cast<std::int64_t>(cyReal);

  int a = angle % 256;
  if (a < 0) a += 256;
  double c = 1;
  double s = 0;
  TurnCosSin(a, c, s);

  // Bounding box of the four turned corners of the scaled pattern.
  std::int64_t minX = INT64_MAX;
  std::int64_t maxX = INT64_MIN;
  std::int64_t minY = INT64_MAX;
  std::int64_t maxY = INT64_MIN;
  for (int corner = 0; corner < 4; ++corner) {
    const double du = static_cast<double>(((corner & 1) != 0 ? width_ : 0) - cx);
    const double dv = static_cast<double>(((corner & 2) != 0 ? height_ : 0) - cy);
    const std::int64_t px = x + static_cast<std::int64_t>(std::trunc(du * c - dv * s));
    const std::int64_t py = y + static_cast<std::int64_t>(std::trunc(du * s + dv * c));
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  minX = std::max<std::int64_t>(minX, 0);
  minY = std::max<std::int64_t>(minY, 0);
  maxX = std::min<std::int64_t>(maxX, dest.width - 1);
  maxY = std::min<std::int64_t>(maxY, dest.height - 1);
  if (minX > maxX || minY > maxY) return;

  const bool scaledX = width_ != area.width;
  const bool scaledY = height_ != area.height;
  const std::uint32_t key = transparentColor & kRgbMask;
  const std::uint32_t* const patternOrigin =
      pixels.data() + static_cast<std::size_t>(area.top) * width + area.left;
  const double firstDx = static_cast<double>(minX - x);
  for (std::int64_t ty = minY; ty <= maxY; ++ty) {
    const double dy = static_cast<double>(ty - y);
    const double dySin = dy * s;
    const double dyCos = dy * c;
    std::uint32_t* dst = dest.Row(static_cast<int>(ty));
    double dx = firstDx;
    for (std::int64_t tx = minX; tx <= maxX; ++tx, dx += 1.0) {
      // The inverse turn, truncated toward zero like the forward one (the conversion to an
      // integer truncates; every value here is far inside the 64-bit range). dx is a whole
      // number, so stepping it by 1.0 is exact.
      const std::int64_t u = cx + static_cast<std::int64_t>(dx * c + dySin);
      const std::int64_t v = cy + static_cast<std::int64_t>(dyCos - dx * s);
      if (u < 0 || v < 0 || u >= width_ || v >= height_) continue;
      const std::int64_t sx = scaledX ? u * area.width / width_ : u;
      const std::int64_t sy = scaledY ? v * area.height / height_ : v;
      const std::uint32_t p = patternOrigin[sy * width + sx] & kRgbMask;
      if (transparent && p == key) continue;
      dst[tx] = p;
    }
  }
}

const ImageItem& ImageList::Item(int index) const {
  if (index < 0 || index >= Count())
    throw GameError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<std::size_t>(index)];
}

void ImageList::Prepare(bool prepared) {
  prepared_ = prepared;
  for (ImageItem& item : items_) item.prepared = prepared;
}

namespace {

// The system's description of an error, without the trailing blanks and full stops that
// some systems end it with (the message adds its own).
std::string SystemReason(int error) {
  std::string reason = std::strerror(error);
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.' ||
                             reason.back() == '\t' || reason.back() == '\n'))
    reason.pop_back();
  return reason;
}

std::string FullPath(const std::string& file) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(file, ec);
  if (ec) return file;
  return full.lexically_normal().string();
}

// Closes the file however the load ends.
struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

void LoadImageList(ImageList& list, const std::string& file) {
  const std::string path = FullPath(file);
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    const int error = errno;
    throw GameError("Cannot open file \"" + path + "\". " + SystemReason(error));
  }
  FileCloser closer{f};

  list.Items().clear();

  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
    if (got > 0) {
      if (bytes.size() + got > kMaxListFileSize)
        throw GameError("Invalid image list file \"" + path + "\": larger than " +
                        std::to_string(kMaxListFileSize >> 20) + " MiB");
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (got < sizeof chunk) {
      if (std::ferror(f) != 0) {
        const int error = errno;
        throw GameError("Cannot read file \"" + path + "\". " + SystemReason(error));
      }
      break;
    }
  }

  std::vector<ImageItem> items = ParseDxg(bytes.data(), bytes.size(), path);
  const bool prepared = list.Prepared();
  for (ImageItem& item : items) item.prepared = prepared;
  list.Items() = std::move(items);
}

}  // namespace tamsor::media
