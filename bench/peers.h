// peers.h: the same drawing jobs done by other libraries (SDL's blitter and software renderer,
// SDL2_gfx, pixman), over the very pixels of the game's image items, for side-by-side timing.
#pragma once

#include <SDL.h>
#include <pixman.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "bench_world.h"
#include "media/image.h"
#include "media/surface.h"

namespace tamsor::bench {

// Angles in 256ths of a turn, clockwise, as degrees clockwise.
double Degrees(int angle);

// An SDL surface over existing 0x00RRGGBB pixels (no copy): SDL's RGB888 is exactly that.
SDL_Surface* WrapSurface(std::uint32_t* pixels, int width, int height, int pitchPixels);
SDL_Surface* WrapSurface(media::Surface& surface);
// A pixman image over existing 0x00RRGGBB pixels (no copy).
pixman_image_t* WrapPixman(std::uint32_t* pixels, int width, int height, int pitchPixels);
pixman_image_t* WrapPixman(media::Surface& surface);
// An item's pixels as 0xAARRGGBB with alpha 0 on the colour key and 255 elsewhere.
std::vector<std::uint32_t> WithAlphaFromKey(const media::ImageItem& item);

// Draws through SDL: copies with SDL_BlitSurface (colour key, RLE-accelerated), additive
// stretches with SDL_BlitScaled in SDL_BLENDMODE_ADD, turned pieces with SDL2_gfx's
// rotozoomSurface and a keyed blit of the result.
class SdlPeer {
 public:
  SdlPeer() = default;
  SdlPeer(const SdlPeer&) = delete;
  SdlPeer& operator=(const SdlPeer&) = delete;
  ~SdlPeer();

  void Copy(const media::ImageItem& item, int pattern, int x, int y, SDL_Surface* dest);
  void Add(const media::ImageItem& item, int pattern, media::Rect rect, int alpha,
           SDL_Surface* dest);
  void Rotozoom(const media::ImageItem& item, int pattern, int x, int y, int angle,
                SDL_Surface* dest);
  void Run(const std::vector<Draw>& draws, SDL_Surface* dest);

 private:
  SDL_Surface* Whole(const media::ImageItem& item);
  SDL_Surface* PatternWithAlpha(const media::ImageItem& item, int pattern);

  std::map<const media::ImageItem*, SDL_Surface*> whole_;
  std::map<const media::ImageItem*, std::vector<std::uint32_t>> alphaPixels_;
  std::map<std::pair<const media::ImageItem*, int>, SDL_Surface*> patterns_;
};

// Draws through pixman: opaque copies with PIXMAN_OP_SRC, keyed ones as OVER from an a8r8g8b8
// copy (alpha 0 on the key), additive stretches as PIXMAN_OP_ADD through a nearest-filter
// scale with a solid alpha mask, turned pieces as OVER through a nearest-filter rotation.
class PixmanPeer {
 public:
  PixmanPeer();
  PixmanPeer(const PixmanPeer&) = delete;
  PixmanPeer& operator=(const PixmanPeer&) = delete;
  ~PixmanPeer();

  void Copy(const media::ImageItem& item, int pattern, int x, int y, pixman_image_t* dest);
  void Add(const media::ImageItem& item, int pattern, media::Rect rect, int alpha,
           pixman_image_t* dest);
  void Blend(const media::ImageItem& item, int pattern, media::Rect rect, int alpha,
             pixman_image_t* dest);
  void Rotate(const media::ImageItem& item, int pattern, int x, int y, int angle,
              pixman_image_t* dest);
  void Run(const std::vector<Draw>& draws, pixman_image_t* dest);

 private:
  pixman_image_t* Whole(const media::ImageItem& item);
  pixman_image_t* Pattern(const media::ImageItem& item, int pattern);
  void Stretched(pixman_op_t op, const media::ImageItem& item, int pattern, media::Rect rect,
                 int alpha, pixman_image_t* dest);

  std::map<const media::ImageItem*, pixman_image_t*> whole_;
  std::map<const media::ImageItem*, std::vector<std::uint32_t>> alphaPixels_;
  std::map<std::pair<const media::ImageItem*, int>, pixman_image_t*> patterns_;
  pixman_image_t* masks_[256] = {};
};

}  // namespace tamsor::bench
