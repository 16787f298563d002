// drawing_bench.cpp: each drawing operation on its typical job, next to peers doing the same
// job: SDL's blitter, SDL's software renderer, SDL2_gfx, pixman, and memcpy as a floor.
#include <SDL.h>

#include <cstring>
#include <memory>

#include "bench_registry.h"
#include "bench_world.h"
#include "peers.h"
#include "shell/screen_places.h"

namespace tamsor::bench {

namespace {

constexpr int kPiece = 17;        // any piece of the sheet
constexpr int kRockingAngle = 3;  // a tray piece mid-rock: 3/256 of a turn
constexpr int kSparkSide = 16;    // the spark picture, stretched to 30 x 30
constexpr int kSparkAlpha = 200;  // a spark part-way through its fade
constexpr int kCaptionAlpha =
    130;  // the intro caption half faded in (its alphas step by 6 from -20)
constexpr media::Rect kSparkRect{400, 300, 430, 330};
constexpr media::Rect kCaptionRect{250, 200, 550, 252};

// A round spark of kSparkSide pixels, bright in the middle and black at the rim.
media::ImageItem SmallSpark() {
  media::ImageItem item;
  item.width = kSparkSide;
  item.height = kSparkSide;
  item.pixels.resize(kSparkSide * kSparkSide);
  for (int y = 0; y < kSparkSide; ++y) {
    for (int x = 0; x < kSparkSide; ++x) {
      const int dx = 2 * x + 1 - kSparkSide;
      const int dy = 2 * y + 1 - kSparkSide;
      const int level = std::max(0, 255 - (dx * dx + dy * dy) * 255 / (kSparkSide * kSparkSide));
      item.pixels[y * kSparkSide + x] = static_cast<std::uint32_t>(level) << 16 |
                                        static_cast<std::uint32_t>(level * 3 / 4) << 8 |
                                        static_cast<std::uint32_t>(level / 3);
    }
  }
  media::ImageList list;
  list.Items().push_back(item);
  list.Prepare(true);
  return list.Items()[0];
}

struct DrawingJobs {
  DrawingJobs() {
    dest.Reset(800, 600);
    Layout(0).DrawImage(dest, 0, 0, 0);
    sdlDest = WrapSurface(dest);
    pixmanDest = WrapPixman(dest);
    // The same keyed pictures without RLE, for SDL's plain colour-key blitter.
    frameNoRle = Keyed(Layout(10));
    sheetNoRle = Keyed(Sheet());
    // SDL's software renderer onto the same surface, drawing the piece as a texture.
    renderer = SDL_CreateSoftwareRenderer(sdlDest);
    piecePixels = WithAlphaFromKey(Sheet());
    SDL_Surface* piece = SDL_CreateRGBSurfaceWithFormatFrom(
        piecePixels.data() + Sheet().PatternTop(kPiece) * Sheet().width +
            Sheet().PatternLeft(kPiece),
        90, 90, 32, Sheet().width * 4, SDL_PIXELFORMAT_ARGB8888);
    pieceTexture = SDL_CreateTextureFromSurface(renderer, piece);
    SDL_FreeSurface(piece);
    SDL_SetTextureBlendMode(pieceTexture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(pieceTexture, SDL_ScaleModeNearest);
    // SDL blends the caption through its alpha modulation.
    captionSurface = WrapSurface(const_cast<std::uint32_t*>(Layout(29).pixels.data()),
                                 Layout(29).width, Layout(29).height, Layout(29).width);
    SDL_SetSurfaceBlendMode(captionSurface, SDL_BLENDMODE_BLEND);
  }
  ~DrawingJobs() {
    SDL_DestroyTexture(pieceTexture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(captionSurface);
    SDL_FreeSurface(frameNoRle);
    SDL_FreeSurface(sheetNoRle);
    SDL_FreeSurface(sdlDest);
    pixman_image_unref(pixmanDest);
  }

  const media::ImageItem& Layout(int i) const { return world.form.DXImageList1.Item(i); }
  const media::ImageItem& Sheet() const { return world.form.DXPuzzle0.Item(0); }
  static SDL_Surface* Keyed(const media::ImageItem& item) {
    SDL_Surface* s = WrapSurface(const_cast<std::uint32_t*>(item.pixels.data()), item.width,
                                 item.height, item.width);
    SDL_SetColorKey(s, SDL_TRUE, item.transparentColor & 0xFFFFFF);
    return s;
  }

  World world;
  media::ImageItem spark = SmallSpark();
  media::Surface dest;
  SDL_Surface* sdlDest = nullptr;
  pixman_image_t* pixmanDest = nullptr;
  SdlPeer sdl;
  PixmanPeer pixman;
  SDL_Surface* frameNoRle = nullptr;
  SDL_Surface* sheetNoRle = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::vector<std::uint32_t> piecePixels;
  SDL_Texture* pieceTexture = nullptr;
  SDL_Surface* captionSurface = nullptr;
  std::vector<std::uint32_t> memcpyTarget = std::vector<std::uint32_t>(800 * 600);
};

}  // namespace

void RegisterDrawingBenchmarks() {
  auto jobs = std::make_shared<DrawingJobs>();
  DrawingJobs& j = *jobs;

  // The background: 800 x 600, no colour key.
  Register("Op_Background800x600", "ours", [jobs, &j] { j.Layout(0).DrawImage(j.dest, 0, 0, 0); });
  Register("Op_Background800x600", "SDL_BlitSurface",
           [jobs, &j] { j.sdl.Copy(j.Layout(0), 0, 0, 0, j.sdlDest); });
  Register("Op_Background800x600", "floor_memcpy", [jobs, &j] {
    std::memcpy(j.memcpyTarget.data(), j.Layout(0).pixels.data(), 800 * 600 * 4);
  });

  // The frame over the background: 800 x 600 with a colour key.
  Register("Op_KeyedFrame800x600", "ours", [jobs, &j] { j.Layout(10).DrawImage(j.dest, 0, 0, 0); });
  Register("Op_KeyedFrame800x600", "SDL_ColorKey", [jobs, &j] {
    SDL_Rect at{0, 0, 800, 600};
    SDL_BlitSurface(j.frameNoRle, nullptr, j.sdlDest, &at);
  });
  Register("Op_KeyedFrame800x600", "SDL_ColorKey_RLE",
           [jobs, &j] { j.sdl.Copy(j.Layout(10), 0, 0, 0, j.sdlDest); });

  // A placed piece: one 90 x 90 pattern of the keyed sheet.
  Register("Op_KeyedPiece90x90", "ours",
           [jobs, &j] { j.Sheet().DrawImage(j.dest, 300, 200, kPiece); });
  Register("Op_KeyedPiece90x90", "SDL_ColorKey", [jobs, &j] {
    SDL_Rect src{j.Sheet().PatternLeft(kPiece), j.Sheet().PatternTop(kPiece), 90, 90};
    SDL_Rect at{300, 200, 90, 90};
    SDL_BlitSurface(j.sheetNoRle, &src, j.sdlDest, &at);
  });
  Register("Op_KeyedPiece90x90", "SDL_ColorKey_RLE",
           [jobs, &j] { j.sdl.Copy(j.Sheet(), kPiece, 300, 200, j.sdlDest); });

  // A rocking tray piece: 90 x 90 turned about its middle, in the tray's left column.
  constexpr int kTrayX = place::kLeftColumnX;
  constexpr int kSize = place::kPieceSize;
  Register("Op_RotatedPiece90x90", "ours", [jobs, &j] {
    j.Sheet().DrawImageRotated(j.dest, kTrayX, 300, kSize, kSize, kPiece, 0.5, 0.5, kRockingAngle);
  });
  Register("Op_RotatedPiece90x90", "SDL2_gfx_rotozoom_blit", [jobs, &j] {
    j.sdl.Rotozoom(j.Sheet(), kPiece, kTrayX, 300, kRockingAngle, j.sdlDest);
  });
  Register("Op_RotatedPiece90x90", "SDL_RenderCopyEx_software", [jobs, &j] {
    const SDL_Rect at{kTrayX - kSize / 2, 300 - kSize / 2, kSize, kSize};
    const SDL_Point centre{kSize / 2, kSize / 2};
    SDL_RenderCopyEx(j.renderer, j.pieceTexture, nullptr, &at, Degrees(kRockingAngle), &centre,
                     SDL_FLIP_NONE);
    SDL_RenderFlush(j.renderer);
  });
  Register("Op_RotatedPiece90x90", "pixman_nearest", [jobs, &j] {
    j.pixman.Rotate(j.Sheet(), kPiece, kTrayX, 300, kRockingAngle, j.pixmanDest);
  });

  // A spark: a small picture stretched to 30 x 30 and added with its fading weight.
  Register("Op_AddSpark30x30", "ours",
           [jobs, &j] { j.spark.DrawImageAdd(j.dest, kSparkRect, 0, kSparkAlpha); });
  Register("Op_AddSpark30x30", "SDL_BlitScaled_ADD",
           [jobs, &j] { j.sdl.Add(j.spark, 0, kSparkRect, kSparkAlpha, j.sdlDest); });
  Register("Op_AddSpark30x30", "pixman_ADD",
           [jobs, &j] { j.pixman.Add(j.spark, 0, kSparkRect, kSparkAlpha, j.pixmanDest); });

  // The intro caption: 300 x 52 blended at half strength.
  Register("Op_BlendCaption300x52", "ours",
           [jobs, &j] { j.Layout(29).DrawImageAlpha(j.dest, kCaptionRect, 0, kCaptionAlpha); });
  Register("Op_BlendCaption300x52", "pixman_OVER_mask", [jobs, &j] {
    j.pixman.Blend(j.Layout(29), 0, kCaptionRect, kCaptionAlpha, j.pixmanDest);
  });
  Register("Op_BlendCaption300x52", "SDL_BlitScaled_BLEND", [jobs, &j] {
    SDL_SetSurfaceAlphaMod(j.captionSurface, kCaptionAlpha);
    SDL_Rect src{0, 0, 300, 52};
    SDL_Rect at{kCaptionRect.left, kCaptionRect.top, 300, 52};
    SDL_BlitScaled(j.captionSurface, &src, j.sdlDest, &at);
  });

  // The same at exactly half strength, an alpha the intro never draws: SDL has a shortcut for
  // it (the average of source and target, a different rounding), shown for the record.
  Register("Op_BlendCaptionAlpha128", "ours",
           [jobs, &j] { j.Layout(29).DrawImageAlpha(j.dest, kCaptionRect, 0, 128); });
  Register("Op_BlendCaptionAlpha128", "pixman_OVER_mask",
           [jobs, &j] { j.pixman.Blend(j.Layout(29), 0, kCaptionRect, 128, j.pixmanDest); });
  Register("Op_BlendCaptionAlpha128", "SDL_BlitScaled_BLEND", [jobs, &j] {
    SDL_SetSurfaceAlphaMod(j.captionSurface, 128);
    SDL_Rect src{0, 0, 300, 52};
    SDL_Rect at{kCaptionRect.left, kCaptionRect.top, 300, 52};
    SDL_BlitScaled(j.captionSurface, &src, j.sdlDest, &at);
  });
}

}  // namespace tamsor::bench
