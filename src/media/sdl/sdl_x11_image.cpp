// sdl_x11_image.cpp: XPutImage of a window's visible part, for windows SDL cannot give a
// window surface.
#include "media/sdl/sdl_x11_image.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#if defined(TAMSOR_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define TAMSOR_X11_IMAGE 1
#endif

namespace tamsor::sdl {

bool WindowSurfaceFits(int width, int height) {
  return std::int64_t{std::max(width, 1)} * 4 * std::max(height, 1) <
         std::numeric_limits<int>::max();
}

#ifdef TAMSOR_X11_IMAGE

struct X11Image::State {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  std::vector<std::uint32_t> pixels;
  XImage* image = nullptr;
};

X11Image::X11Image(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return;
  // The picture's 0x00RRGGBB words are this visual's pixels as they are; anything else
  // (a paletted or 16-bit display) is not worth a converter for this one case.
  const Visual* v = attributes.visual;
  if (v == nullptr || (attributes.depth != 24 && attributes.depth != 32) ||
      v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF) {
    return;
  }
  auto state = std::make_unique<State>();
  state->display = info.info.x11.display;
  state->window = info.info.x11.window;
  state->visual = attributes.visual;
  state->depth = attributes.depth;
  state->gc = XCreateGC(state->display, state->window, 0, nullptr);
  if (state->gc == nullptr) return;
  state_ = std::move(state);
}

X11Image::~X11Image() {
  if (!state_) return;
  DropImage();
  if (state_->gc != nullptr) XFreeGC(state_->display, state_->gc);
}

void X11Image::DropImage() {
  if (state_->image == nullptr) return;
  // The pixels are ours, not the image's.
  state_->image->data = nullptr;
  XDestroyImage(state_->image);
  state_->image = nullptr;
}

void X11Image::Put(const PixelRect& part, const PixelRect& put, const std::uint32_t* picture,
                   int pictureW, int pictureH, int pitch) {
  const PixelRect area = Intersect(part, put);
  if (!state_ || area.Empty()) return;
  const int w = part.Width();
  const int h = part.Height();
  std::vector<std::uint32_t>& pixels = state_->pixels;
  // Kept between frames; made again only when the visible part changes size.
  if (state_->image == nullptr || state_->image->width != w || state_->image->height != h) {
    DropImage();
    std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h).swap(pixels);
    state_->image = XCreateImage(state_->display, state_->visual, state_->depth, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), w, h, 32, w * 4);
    if (state_->image == nullptr) return;
    state_->image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  }
  // Only the rows and columns put are filled in; the rest of the image is never sent.
  const int x0 = area.left - part.left;
  const int aw = area.Width();
  for (int py = area.top; py < area.bottom; ++py) {
    std::uint32_t* row = pixels.data() + static_cast<std::size_t>(py - part.top) * w + x0;
    int copied = 0;
    if (py < pictureH && area.left < pictureW) {
      copied = std::min(aw, pictureW - area.left);
      std::memcpy(row, picture + static_cast<std::size_t>(py) * pitch + area.left,
                  static_cast<std::size_t>(copied) * sizeof(std::uint32_t));
    }
    std::fill(row + copied, row + aw, 0u);
  }
  XPutImage(state_->display, state_->window, state_->gc, state_->image, x0, area.top - part.top,
            area.left, area.top, aw, area.Height());
  XFlush(state_->display);
}

#else

struct X11Image::State {};
X11Image::X11Image(SDL_Window*) {}
X11Image::~X11Image() = default;
void X11Image::DropImage() {}
void X11Image::Put(const PixelRect&, const PixelRect&, const std::uint32_t*, int, int, int) {}

#endif

}  // namespace tamsor::sdl
