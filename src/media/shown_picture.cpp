// shown_picture.cpp: the changed rectangles, found by comparing tiles with the picture shown.
#include "media/shown_picture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "media/pattern_area.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace tamsor::media {

#if defined(__wasm_simd128__)
// The browser's memcmp goes a word at a time; sixteen pixels a step here, the differences
// gathered and tested once. A row of the picture is 800 pixels: 50 steps.
bool SamePixels(const std::uint32_t* a, const std::uint32_t* b, int count) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const v128_t d0 = wasm_v128_xor(wasm_v128_load(a + i), wasm_v128_load(b + i));
    const v128_t d1 = wasm_v128_xor(wasm_v128_load(a + i + 4), wasm_v128_load(b + i + 4));
    const v128_t d2 = wasm_v128_xor(wasm_v128_load(a + i + 8), wasm_v128_load(b + i + 8));
    const v128_t d3 = wasm_v128_xor(wasm_v128_load(a + i + 12), wasm_v128_load(b + i + 12));
    if (wasm_v128_any_true(wasm_v128_or(wasm_v128_or(d0, d1), wasm_v128_or(d2, d3)))) return false;
  }
  for (; i + 4 <= count; i += 4) {
    if (wasm_v128_any_true(wasm_v128_xor(wasm_v128_load(a + i), wasm_v128_load(b + i))))
      return false;
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}
#else
bool SamePixels(const std::uint32_t* a, const std::uint32_t* b, int count) {
  return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(std::uint32_t)) == 0;
}
#endif

void ShownPicture::FindTiles(const Surface& surface) {
  tilesX_ = (width_ + kTile - 1) / kTile;
  tilesY_ = (height_ + kTile - 1) / kTile;
  changedTiles_.assign(static_cast<std::size_t>(tilesX_) * tilesY_, 0);
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* now = surface.Row(y);
    const std::uint32_t* was = shown_.data() + static_cast<std::size_t>(y) * width_;
    // Most rows of most frames are as they were: one comparison each.
    if (SamePixels(now, was, width_)) continue;
    std::uint8_t* tiles = changedTiles_.data() + static_cast<std::size_t>(y / kTile) * tilesX_;
    for (int t = 0; t < tilesX_; ++t) {
      const int x = t * kTile;
      if (!tiles[t] && !SamePixels(now + x, was + x, std::min(kTile, width_ - x))) tiles[t] = 1;
    }
  }
}

void TileRuns(const std::vector<std::uint8_t>& tiles, int tilesX, int tilesY, int tile, int width,
              int height, std::vector<Rect>& rects) {
  // Runs of changed tiles in each row of tiles; a run under one of the row above with the
  // same columns makes that rectangle taller.
  rects.clear();
  std::size_t rowStart = 0;
  for (int ty = 0; ty < tilesY; ++ty) {
    const std::size_t above = rowStart;
    rowStart = rects.size();
    const std::uint8_t* row = tiles.data() + static_cast<std::size_t>(ty) * tilesX;
    for (int t = 0; t < tilesX;) {
      if (!row[t]) {
        ++t;
        continue;
      }
      const int first = t;
      while (t < tilesX && row[t]) ++t;
      const Rect run{first * tile, ty * tile, std::min(t * tile, width),
                     std::min((ty + 1) * tile, height)};
      bool joined = false;
      for (std::size_t i = above; i < rowStart; ++i) {
        Rect& r = rects[i];
        if (r.left == run.left && r.right == run.right && r.bottom == run.top) {
          r.bottom = run.bottom;
          // Still reachable from the next row: moved among this row's rectangles.
          std::swap(rects[i], rects[rowStart - 1]);
          --rowStart;
          joined = true;
          break;
        }
      }
      if (!joined) rects.push_back(run);
    }
  }
}

void ShownPicture::JoinTiles() {
  TileRuns(changedTiles_, tilesX_, tilesY_, kTile, width_, height_, rects_);
  FewerRects();
}

void ShownPicture::FewerRects() {
  if (static_cast<int>(rects_.size()) > kMaxRects) {
    // Too many: rectangles less than a tile apart become the one around both (a rocking tray,
    // a band of sparks), until no two are that close.
    const auto near = [](const Rect& a, const Rect& b) {
      return a.left - kTile <= b.right && b.left - kTile <= a.right && a.top - kTile <= b.bottom &&
             b.top - kTile <= a.bottom;
    };
    for (bool joined = true; joined;) {
      joined = false;
      for (std::size_t i = 0; i < rects_.size(); ++i) {
        for (std::size_t j = i + 1; j < rects_.size();) {
          if (!near(rects_[i], rects_[j])) {
            ++j;
            continue;
          }
          Rect& a = rects_[i];
          const Rect& b = rects_[j];
          a = Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
          rects_[j] = rects_.back();
          rects_.pop_back();
          joined = true;
          // Grown: those passed over may be close now.
          j = i + 1;
        }
      }
    }
  }
  if (static_cast<int>(rects_.size()) > kMaxRects) {
    Rect all = rects_.front();
    for (const Rect& r : rects_) {
      all = Rect{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                 std::max(all.bottom, r.bottom)};
    }
    rects_.assign(1, all);
  }
}

Rect ShownPicture::Tighten(const Surface& surface, const Rect& r) const {
  auto differs = [&](int y, int x0, int x1) {
    return !SamePixels(surface.Row(y) + x0,
                       shown_.data() + static_cast<std::size_t>(y) * width_ + x0, x1 - x0);
  };
  Rect t = r;
  while (t.top < t.bottom && !differs(t.top, t.left, t.right)) ++t.top;
  if (t.top == t.bottom) return Rect{};
  while (!differs(t.bottom - 1, t.left, t.right)) --t.bottom;
  auto columnDiffers = [&](int x) {
    for (int y = t.top; y < t.bottom; ++y) {
      if (surface.Row(y)[x] != shown_[static_cast<std::size_t>(y) * width_ + x]) return true;
    }
    return false;
  };
  while (!columnDiffers(t.left)) ++t.left;
  while (!columnDiffers(t.right - 1)) --t.right;
  return t;
}

void ShownPicture::Keep(const Surface& surface, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y) {
    std::memcpy(shown_.data() + static_cast<std::size_t>(y) * width_ + r.left,
                surface.Row(y) + r.left,
                static_cast<std::size_t>(r.right - r.left) * sizeof(std::uint32_t));
  }
}

const std::vector<Rect>& ShownPicture::Take(const Surface& surface) {
  const int w = surface.width;
  const int h = surface.height;
  const std::uint64_t picture = std::exchange(picture_, surface.picture);
  const bool known =
      !whole_ && w == width_ && h == height_ && shown_.size() == static_cast<std::size_t>(w) * h;
  // The same picture as last time (its frames' draws were found done already): nothing to look at.
  if (known && picture != 0 && picture == surface.picture) {
    rects_.clear();
    return rects_;
  }
  // Drawn only in parts since the picture last taken: the rest is as it was, and each part is
  // the rectangle around what changed in it, found as it was drawn.
  if (known && picture != 0 && surface.picture != 0 && surface.partsOf == picture) {
    rects_.clear();
    for (const Rect& p : surface.parts) {
      const Rect r{std::max(p.left, 0), std::max(p.top, 0), std::min(p.right, w),
                   std::min(p.bottom, h)};
      if (!Empty(r)) rects_.push_back(r);
    }
    FewerRects();
    // The copy of the picture shown is left behind: parts need none, and a game goes on in
    // parts to its end. A surface drawn otherwise later is then given whole.
    stale_ = true;
    return rects_;
  }
  if (!known || stale_) {
    if (w != width_ || h != height_) {
      // A fresh copy, not the old one refilled: a window made small again gives a huge
      // one's memory back.
      std::vector<std::uint32_t>(surface.pixels.begin(), surface.pixels.end()).swap(shown_);
    } else {
      shown_.assign(surface.pixels.begin(), surface.pixels.end());
    }
    width_ = w;
    height_ = h;
    whole_ = false;
    stale_ = false;
    rects_.assign(1, Rect{0, 0, w, h});
    return rects_;
  }
  FindTiles(surface);
  JoinTiles();
  // Each cut down to its changed pixels (a tile's edges are seldom a change's), then taken.
  std::size_t kept = 0;
  for (const Rect& r : rects_) {
    const Rect t = Tighten(surface, r);
    if (Empty(t)) continue;
    rects_[kept++] = t;
    Keep(surface, t);
  }
  rects_.resize(kept);
  return rects_;
}

void ToCanvasBytes(const Surface& surface, const Rect& r, std::vector<std::uint32_t>& rgba) {
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint32_t* in = surface.Row(y);
    std::uint32_t* out = rgba.data() + static_cast<std::size_t>(y) * surface.width;
    // Little-endian words 0xFFBBGGRR.
    int x = r.left;
#if defined(__wasm_simd128__)
    // One byte shuffle a step (R and B change places) and the alpha set.
    const v128_t opaque = wasm_u32x4_splat(0xFF000000u);
    for (; x + 4 <= r.right; x += 4) {
      const v128_t p = wasm_v128_load(in + x);
      wasm_v128_store(out + x, wasm_v128_or(wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9,
                                                               8, 11, 14, 13, 12, 15),
                                            opaque));
    }
#elif TAMSOR_IMAGE_SSE2
    // The desktop never shows canvas bytes: this form serves the frame benchmark, whose native
    // figure for the conversion the page's is measured against (bench/frame_time.cpp), so that
    // both sides are a loop of the same width.
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= r.right; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      const __m128i rb = _mm_and_si128(p, redBlue);
      const __m128i swapped = _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_slli_epi32(rb, 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                       _mm_or_si128(_mm_or_si128(swapped, _mm_and_si128(p, green)), opaque));
    }
#endif
    for (; x < r.right; ++x) {
      const std::uint32_t p = in[x];
      out[x] = 0xFF000000u | (p >> 16 & 0xFFu) | (p & 0xFF00u) | (p & 0xFFu) << 16;
    }
  }
}

}  // namespace tamsor::media
