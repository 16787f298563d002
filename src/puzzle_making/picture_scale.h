// picture_scale.h: what the two ways of decoding a player's picture share (libpng and libjpeg on
// the desktop, picture_decode.cpp; stb_image on the page, page/picture_decode_stb.cpp): the
// refusals, the scaling to the puzzle's 600 x 450, and the decoders' entry points.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "puzzle_making/canvas.h"
#include "puzzle_making/dmath.h"
#include "puzzle_making/jigsaw.h"

namespace tamsor::puzzle_making::picture {

// Throws GameError "Cannot make a puzzle of "PATH": REASON".
[[noreturn]] void Fail(const std::string& path, const std::string& reason);
// Refuses a picture too small or too large (picture_load.h's limits).
void CheckSize(const std::string& path, long long w, long long h);

// The decoders. `f` is at the start of the file for a JPEG and past the 8-byte signature for a
// PNG; the PNG's header size has been checked.
Canvas DecodePng(std::FILE* f, const std::string& path);
Canvas DecodeJpeg(std::FILE* f, const std::string& path);

// Lays one RGBA row over the board's night blue, as RGB.
inline void FlattenRow(const std::uint8_t* rgba, std::uint8_t* rgb, std::uint32_t w) {
  const unsigned bg[3] = {0x10, 0x1c, 0x44};
  for (std::uint32_t x = 0; x < w; ++x) {
    unsigned a = rgba[x * 4 + 3];
    for (int c = 0; c < 3; ++c)
      rgb[x * 3 + c] =
          static_cast<std::uint8_t>((rgba[x * 4 + c] * a + bg[c] * (255 - a) + 127) / 255);
  }
}

// Scales a picture so it just covers 600 x 450 and keeps the middle, after turning it the way
// up its EXIF Orientation (1 to 8) says. Shrinking averages the area each output pixel covers
// and takes rows as they are decoded, each stored pixel going straight to where it lands in the
// turned picture; enlarging (a picture narrower than 600 or lower than 450) keeps the turned
// pixels, at most 600 x 20000 of them, and interpolates between them.
class CoverScaler {
 public:
  // `w` x `h` is the picture as stored; turned a quarter (orientations 5 to 8) it is h x w.
  CoverScaler(int w, int h, int orientation = 1)
      : sw_(w), sh_(h), orientation_(orientation < 1 || orientation > 8 ? 1 : orientation) {
    const bool quarter = orientation_ >= 5;
    w_ = quarter ? h : w;
    h_ = quarter ? w : h;
    scale_ = std::max(static_cast<double>(kPictureW) / w_, static_cast<double>(kPictureH) / h_);
    x0_ = (w_ - kPictureW / scale_) * 0.5;
    y0_ = (h_ - kPictureH / scale_) * 0.5;
    if (scale_ <= 1.0) {
      acc_.assign(static_cast<std::size_t>(kPictureW) * kPictureH * 3, 0.0);
      weight_.assign(static_cast<std::size_t>(kPictureW) * kPictureH, 0.0);
      cols_.resize(static_cast<std::size_t>(w_));
      for (int x = 0; x < w_; ++x) cols_[x] = Spans(x, x0_, kPictureW);
      rows_.resize(static_cast<std::size_t>(h_));
      for (int y = 0; y < h_; ++y) rows_[y] = Spans(y, y0_, kPictureH);
    } else {
      whole_.resize(static_cast<std::size_t>(w_) * h_ * 3);
    }
  }

  // Row `y` of the stored picture, 8-bit RGB.
  void AddRow(int y, const std::uint8_t* rgb) {
    for (int x = 0; x < sw_; ++x) {
      int tx, ty;
      Turn(x, y, tx, ty);
      const std::uint8_t* p = rgb + static_cast<std::size_t>(x) * 3;
      if (scale_ > 1.0) {
        std::memcpy(&whole_[(static_cast<std::size_t>(ty) * w_ + tx) * 3], p, 3);
        continue;
      }
      const Span& r = rows_[ty];
      const Span& c = cols_[tx];
      for (int k = 0; k < 2; ++k) {
        if (r.w[k] <= 0.0) continue;
        const std::size_t line = static_cast<std::size_t>(r.at[k]) * kPictureW;
        for (int j = 0; j < 2; ++j) {
          const double a = c.w[j] * r.w[k];
          if (a <= 0.0) continue;
          const std::size_t i = line + static_cast<std::size_t>(c.at[j]);
          acc_[i * 3] += a * p[0];
          acc_[i * 3 + 1] += a * p[1];
          acc_[i * 3 + 2] += a * p[2];
          weight_[i] += a;
        }
      }
    }
  }

  Canvas Finish() const {
    Canvas c(kPictureW, kPictureH);
    for (int y = 0; y < kPictureH; ++y)
      for (int x = 0; x < kPictureW; ++x) {
        if (scale_ <= 1.0) {
          std::size_t i = static_cast<std::size_t>(y) * kPictureW + x;
          double k = weight_[i] > 0.0 ? 1.0 / weight_[i] : 0.0;
          c.Set(x, y, Pack({acc_[i * 3] * k, acc_[i * 3 + 1] * k, acc_[i * 3 + 2] * k}));
        } else {
          c.Set(x, y, Pack(Sample(x0_ + (x + 0.5) / scale_ - 0.5, y0_ + (y + 0.5) / scale_ - 0.5)));
        }
      }
    return c;
  }

 private:
  // The output pixels (at most two along an axis) that source pixel `s` falls on, and how much.
  struct Span {
    int at[2] = {0, 0};
    double w[2] = {0.0, 0.0};
  };
  Span Spans(int s, double origin, int limit) const {
    Span out;
    double a = (s - origin) * scale_, b = (s + 1 - origin) * scale_;
    int first = static_cast<int>(std::floor(a));
    for (int k = 0; k < 2; ++k) {
      int o = first + k;
      double lo = std::max(a, static_cast<double>(o)), hi = std::min(b, o + 1.0);
      if (hi > lo && o >= 0 && o < limit) {
        out.at[k] = o;
        out.w[k] = hi - lo;
      }
    }
    return out;
  }
  Color Px(int x, int y) const {
    x = Clampi(x, 0, w_ - 1);
    y = Clampi(y, 0, h_ - 1);
    const std::uint8_t* p = &whole_[(static_cast<std::size_t>(y) * w_ + x) * 3];
    return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
  }
  Color Sample(double x, double y) const {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    double fx = x - ix, fy = y - iy;
    return Mix(Mix(Px(ix, iy), Px(ix + 1, iy), fx), Mix(Px(ix, iy + 1), Px(ix + 1, iy + 1), fx),
               fy);
  }

  // Where stored pixel (x, y) lands in the turned picture. The stored rows run, per
  // orientation: 1 as shown, 2 mirrored, 3 upside down, 4 flipped top to bottom, 5 down the
  // left side from the top, 6 down the right side from the top (a phone held upright),
  // 7 up the right side, 8 up the left side.
  void Turn(int x, int y, int& tx, int& ty) const {
    switch (orientation_) {
      case 2:
        tx = sw_ - 1 - x;
        ty = y;
        break;
      case 3:
        tx = sw_ - 1 - x;
        ty = sh_ - 1 - y;
        break;
      case 4:
        tx = x;
        ty = sh_ - 1 - y;
        break;
      case 5:
        tx = y;
        ty = x;
        break;
      case 6:
        tx = sh_ - 1 - y;
        ty = x;
        break;
      case 7:
        tx = sh_ - 1 - y;
        ty = sw_ - 1 - x;
        break;
      case 8:
        tx = y;
        ty = sw_ - 1 - x;
        break;
      default:
        tx = x;
        ty = y;
        break;
    }
  }

  int sw_, sh_, orientation_;
  int w_ = 0, h_ = 0;
  double scale_, x0_, y0_;
  std::vector<double> acc_, weight_;
  std::vector<Span> cols_, rows_;
  std::vector<std::uint8_t> whole_;
};

}  // namespace tamsor::puzzle_making::picture
