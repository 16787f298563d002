// peers.cpp: the drawing jobs through SDL, SDL2_gfx and pixman.
#include "peers.h"

#include <SDL2_rotozoom.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamsor::bench {

namespace {

// Two peers replay a list of draws, one through SDL and SDL2_gfx, the other through pixman, onto a
// destination the caller wraps with the helpers here. Each peer builds its library's image for an
// item on first use and caches it by the item's address, with separate images for single patterns
// that get turned. Cached images point at pixels they don't own, either the item's own or the
// peer's alpha copy, so an item must stay in place, with its pixels unmoved, for as long as the
// peer lives. Run hands each draw to the method for its kind.
constexpr std::uint32_t kRgb = 0x00FFFFFFu;

// Right and bottom are exclusive, so callers get the size as right - left and bottom - top.
media::Rect PatternRect(const media::ImageItem& item, int pattern) {
  const int left = item.PatternLeft(pattern);
  const int top = item.PatternTop(pattern);
  return {left, top, left + item.PatternWidth(), top + item.PatternHeight()};
}

}  // namespace

// The double modulo brings negative angles into 0..255 first, as % keeps the sign in C++: -64
// becomes 192, giving 270 degrees.
double Degrees(int angle) { return (((angle % 256) + 256) % 256) * 360.0 / 256.0; }

// SDL wants the pitch in bytes, hence the 4 per pixel. The caller frees the surface, which leaves
// the pixels alone, and must keep the pixels alive until then.
SDL_Surface* WrapSurface(std::uint32_t* pixels, int width, int height, int pitchPixels) {
  return SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitchPixels * 4,
                                            SDL_PIXELFORMAT_RGB888);
}

// Rows are taken as packed, so the pitch is the width. Resizing surface.pixels would leave the
// wrapper pointing at freed memory.
SDL_Surface* WrapSurface(media::Surface& surface) {
  return WrapSurface(surface.pixels.data(), surface.width, surface.height, surface.width);
}

// Pixman also takes its stride in bytes. The caller drops the image with pixman_image_unref; the
// pixels remain the caller's.
pixman_image_t* WrapPixman(std::uint32_t* pixels, int width, int height, int pitchPixels) {
  return pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, pixels, pitchPixels * 4);
}

pixman_image_t* WrapPixman(media::Surface& surface) {
  return WrapPixman(surface.pixels.data(), surface.width, surface.height, surface.width);
}

// Key pixels become 0 in colour as well as alpha, which keeps the result valid as premultiplied
// alpha, the form pixman expects. An item without a key comes out wholly opaque.
std::vector<std::uint32_t> WithAlphaFromKey(const media::ImageItem& item) {
  std::vector<std::uint32_t> out(item.pixels.size());
  // Key and pixels are both cut to their low 24 bits, so a stray top byte can't spoil the match:
  // 0xFFFF00FF still equals a key of 0x00FF00FF.
  const std::uint32_t key = item.transparentColor & kRgb;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint32_t p = item.pixels[i] & kRgb;
    out[i] = item.transparent && p == key ? 0u : 0xFF000000u | p;
  }
  return out;
}

// ---- SDL ----

SdlPeer::~SdlPeer() {
  // The surfaces go first; the alpha pixels some of them point into are members, destroyed after
  // this body has run.
  for (auto& [item, surface] : whole_) SDL_FreeSurface(surface);
  for (auto& [key, surface] : patterns_) SDL_FreeSurface(surface);
}

SDL_Surface* SdlPeer::Whole(const media::ImageItem& item) {
  auto found = whole_.find(&item);
  if (found != whole_.end()) return found->second;
  // SDL takes a non-const pointer, but these surfaces serve only as blit sources.
  auto* pixels = const_cast<std::uint32_t*>(item.pixels.data());
  SDL_Surface* s = WrapSurface(pixels, item.width, item.height, item.width);
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  if (item.transparent) {
    SDL_SetColorKey(s, SDL_TRUE, item.transparentColor & kRgb);
    SDL_SetSurfaceRLE(s, 1);
  }
  whole_[&item] = s;
  return s;
}

SDL_Surface* SdlPeer::PatternWithAlpha(const media::ImageItem& item, int pattern) {
  const auto key = std::make_pair(&item, pattern);
  auto found = patterns_.find(key);
  if (found != patterns_.end()) return found->second;
  // The alpha copy is made once per item and shared by all its patterns. Map nodes don't move and
  // the vector isn't resized afterwards, so pointers into it stay good as more items are added.
  auto [it, fresh] = alphaPixels_.try_emplace(&item);
  if (fresh) it->second = WithAlphaFromKey(item);
  const media::Rect r = PatternRect(item, pattern);
  // The surface starts at the pattern's first pixel but keeps the whole item's pitch, so each row
  // steps over the neighbouring patterns. In an item 256 wide, a pattern at left 32, top 64 starts
  // at 64 * 256 + 32 = 16416.
  std::uint32_t* origin = it->second.data() + static_cast<std::size_t>(r.top) * item.width + r.left;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(origin, r.right - r.left, r.bottom - r.top,
                                                      32, item.width * 4, SDL_PIXELFORMAT_ARGB8888);
  patterns_[key] = s;
  return s;
}

void SdlPeer::Copy(const media::ImageItem& item, int pattern, int x, int y, SDL_Surface* dest) {
  const media::Rect r = PatternRect(item, pattern);
  SDL_Rect src{r.left, r.top, r.right - r.left, r.bottom - r.top};
  SDL_Rect dst{x, y, src.w, src.h};
  SDL_BlitSurface(Whole(item), &src, dest, &dst);
}

void SdlPeer::Add(const media::ImageItem& item, int pattern, media::Rect rect, int alpha,
                  SDL_Surface* dest) {
  if (alpha <= 0) return;
  SDL_Surface* s = Whole(item);
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_ADD);
  // Clamped before the cast, which would otherwise wrap 300 to 44.
  SDL_SetSurfaceAlphaMod(s, static_cast<Uint8>(std::min(alpha, 255)));
  const media::Rect r = PatternRect(item, pattern);
  SDL_Rect src{r.left, r.top, r.right - r.left, r.bottom - r.top};
  SDL_Rect dst{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  SDL_BlitScaled(s, &src, dest, &dst);
}

// Here x and y say where the pattern's middle lands, not its top left corner as in Copy. The angle
// is negated because the game's angles run clockwise: 64 is passed as -90 degrees.
void SdlPeer::Rotozoom(const media::ImageItem& item, int pattern, int x, int y, int angle,
                       SDL_Surface* dest) {
  // rotozoomSurface turns counter-clockwise and returns a new surface each time, sized to
  // the turned picture and centred on the original's middle.
  SDL_Surface* turned =
      rotozoomSurface(PatternWithAlpha(item, pattern), -Degrees(angle), 1.0, SMOOTHING_OFF);
  if (turned == nullptr) return;
  // Both the key pixels and the corners the turned picture doesn't cover are 0, so one key skips
  // them all.
  SDL_SetColorKey(turned, SDL_TRUE, 0);
  SDL_SetSurfaceBlendMode(turned, SDL_BLENDMODE_NONE);
  SDL_Rect dst{x - turned->w / 2, y - turned->h / 2, turned->w, turned->h};
  SDL_BlitSurface(turned, nullptr, dest, &dst);
  SDL_FreeSurface(turned);
}

// List order matters, since later pieces land over earlier ones.
void SdlPeer::Run(const std::vector<Draw>& draws, SDL_Surface* dest) {
  for (const Draw& d : draws) {
    switch (d.kind) {
      case Draw::kCopy: Copy(*d.item, d.pattern, d.x, d.y, dest); break;
      case Draw::kAdd: Add(*d.item, d.pattern, d.rect, d.alpha, dest); break;
      case Draw::kRotated: Rotozoom(*d.item, d.pattern, d.x, d.y, d.angle, dest); break;
      case Draw::kAlpha: break;  // HeaviestDraws refuses a frame that blends
    }
  }
}

// ---- pixman ----

PixmanPeer::PixmanPeer() {
  for (int a = 0; a < 256; ++a) {
    // Multiplying by 257 spreads 8 bits over pixman's 16 exactly: 255 gives 65535 and 128 gives
    // 32896. Only a mask's alpha counts here, so its colour stays black.
    const pixman_color_t colour{0, 0, 0, static_cast<std::uint16_t>(a * 257)};
    masks_[a] = pixman_image_create_solid_fill(&colour);
  }
}

PixmanPeer::~PixmanPeer() {
  for (pixman_image_t* m : masks_) pixman_image_unref(m);
  for (auto& [item, image] : whole_) pixman_image_unref(image);
  for (auto& [key, image] : patterns_) pixman_image_unref(image);
}

// A keyed item needs the alpha copy because pixman has no colour key; an opaque one is wrapped
// directly.
pixman_image_t* PixmanPeer::Whole(const media::ImageItem& item) {
  auto found = whole_.find(&item);
  if (found != whole_.end()) return found->second;
  pixman_image_t* image = nullptr;
  if (item.transparent) {
    // Shared with the pattern images made for the turned draws.
    auto [it, fresh] = alphaPixels_.try_emplace(&item);
    if (fresh) it->second = WithAlphaFromKey(item);
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, item.width, item.height, it->second.data(),
                                     item.width * 4);
  } else {
    image = WrapPixman(const_cast<std::uint32_t*>(item.pixels.data()), item.width, item.height,
                       item.width);
  }
  pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  whole_[&item] = image;
  return image;
}

// Turned draws get an image of the pattern alone: pixman reads outside an image as transparent,
// whereas sampling the whole item would pull in neighbouring patterns.
pixman_image_t* PixmanPeer::Pattern(const media::ImageItem& item, int pattern) {
  const auto key = std::make_pair(&item, pattern);
  auto found = patterns_.find(key);
  if (found != patterns_.end()) return found->second;
  auto [it, fresh] = alphaPixels_.try_emplace(&item);
  if (fresh) it->second = WithAlphaFromKey(item);
  const media::Rect r = PatternRect(item, pattern);
  std::uint32_t* origin = it->second.data() + static_cast<std::size_t>(r.top) * item.width + r.left;
  pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, r.right - r.left,
                                                   r.bottom - r.top, origin, item.width * 4);
  pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  patterns_[key] = image;
  return image;
}

void PixmanPeer::Copy(const media::ImageItem& item, int pattern, int x, int y,
                      pixman_image_t* dest) {
  const media::Rect r = PatternRect(item, pattern);
  // OVER leaves the destination alone where alpha is 0; an opaque item needs no blending, so SRC
  // simply overwrites.
  pixman_image_composite32(item.transparent ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, Whole(item), nullptr,
                           dest, r.left, r.top, 0, 0, x, y, r.right - r.left, r.bottom - r.top);
}

void PixmanPeer::Stretched(pixman_op_t op, const media::ImageItem& item, int pattern,
                           media::Rect rect, int alpha, pixman_image_t* dest) {
  // An empty rectangle must stop here, before its width and height become divisors below.
  if (alpha <= 0 || rect.left >= rect.right || rect.top >= rect.bottom) return;
  const media::Rect r = PatternRect(item, pattern);
  pixman_image_t* src = Whole(item);
  // Destination pixel (X, Y) samples the source at the scaled offset from the rectangle's
  // corner, shifted to the pattern; the composite passes destination coordinates through.
  const double sx = static_cast<double>(r.right - r.left) / (rect.right - rect.left);
  const double sy = static_cast<double>(r.bottom - r.top) / (rect.bottom - rect.top);
  pixman_f_transform f;
  pixman_f_transform_init_identity(&f);
  f.m[0][0] = sx;
  // For a pattern 32 wide at left 64, stretched to 200..264, sx is 0.5 and this offset is 64 - 100
  // = -36, so X = 200 samples column 64 and X = 264 would reach 96, the pattern's end.
  f.m[0][2] = r.left - rect.left * sx;
  f.m[1][1] = sy;
  f.m[1][2] = r.top - rect.top * sy;
  pixman_transform t;
  pixman_transform_from_pixman_f_transform(&t, &f);
  pixman_image_set_transform(src, &t);
  pixman_image_composite32(op, src, masks_[std::min(alpha, 255)], dest, rect.left, rect.top, 0, 0,
                           rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  // The image is the cached one that Copy and Blend also use with plain coordinates, so a
  // transform left behind would distort their next draw.
  pixman_image_set_transform(src, nullptr);
}

void PixmanPeer::Add(const media::ImageItem& item, int pattern, media::Rect rect, int alpha,
                     pixman_image_t* dest) {
  Stretched(PIXMAN_OP_ADD, item, pattern, rect, alpha, dest);
}

void PixmanPeer::Blend(const media::ImageItem& item, int pattern, media::Rect rect, int alpha,
                       pixman_image_t* dest) {
  // Needed ahead of the unscaled path, which indexes masks_ with alpha and doesn't go through the
  // check in Stretched.
  if (alpha <= 0) return;
  const media::Rect r = PatternRect(item, pattern);
  if (rect.right - rect.left == r.right - r.left && rect.bottom - rect.top == r.bottom - r.top) {
    // Unscaled, as the intro's caption always is: no transform, pixman's fast path.
    pixman_image_composite32(PIXMAN_OP_OVER, Whole(item), masks_[std::min(alpha, 255)], dest,
                             r.left, r.top, 0, 0, rect.left, rect.top, r.right - r.left,
                             r.bottom - r.top);
    return;
  }
  Stretched(PIXMAN_OP_OVER, item, pattern, rect, alpha, dest);
}

void PixmanPeer::Rotate(const media::ImageItem& item, int pattern, int x, int y, int angle,
                        pixman_image_t* dest) {
  pixman_image_t* src = Pattern(item, pattern);
  const int w = item.PatternWidth();
  const int h = item.PatternHeight();
  const double theta = (((angle % 256) + 256) % 256) * 2.0 * std::numbers::pi / 256.0;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // The inverse turn: destination (X, Y) samples the pattern at R^-1 (X - x, Y - y) + centre.
  pixman_f_transform f;
  pixman_f_transform_init_identity(&f);
  // At angle 64, c is 0 and s is 1: destination (x, y + 10) samples (w / 2 + 10, h / 2), so the
  // pattern's right side shows below the middle, a clockwise turn with y running down.
  f.m[0][0] = c;
  f.m[0][1] = s;
  f.m[0][2] = -(c * x + s * y) + w / 2;
  f.m[1][0] = -s;
  f.m[1][1] = c;
  f.m[1][2] = -(-s * x + c * y) + h / 2;
  pixman_transform t;
  pixman_transform_from_pixman_f_transform(&t, &f);
  // This transform can stay on the image, as only Rotate uses pattern images and it sets a new one
  // each time.
  pixman_image_set_transform(src, &t);
  const int half = static_cast<int>(std::ceil((std::fabs(c) * w + std::fabs(s) * h) / 2)) + 1;
  pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dest, x - half, y - half, 0, 0, x - half,
                           y - half, 2 * half, 2 * half);
}

void PixmanPeer::Run(const std::vector<Draw>& draws, pixman_image_t* dest) {
  for (const Draw& d : draws) {
    switch (d.kind) {
      case Draw::kCopy: Copy(*d.item, d.pattern, d.x, d.y, dest); break;
      case Draw::kAdd: Add(*d.item, d.pattern, d.rect, d.alpha, dest); break;
      case Draw::kRotated: Rotate(*d.item, d.pattern, d.x, d.y, d.angle, dest); break;
      case Draw::kAlpha: break;  // HeaviestDraws refuses a frame that blends
    }
  }
}

}  // namespace tamsor::bench
