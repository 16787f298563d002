// sdl_present.h: how the picture reaches the window: the choice between the accelerated
// renderer and SDL's software window surface, the part of a window that can be seen, and
// the place of the picture in a full-screen window. Pure functions, tested directly.
#pragma once

#include <string>
#include <string_view>

namespace tamsor::sdl {

enum class PresentPath {
  // An SDL renderer on the GPU, presents waiting for the vertical blank.
  kAccelerated,
  // SDL's window surface without GL (X shared memory on X11): one copy of the picture.
  kSoftware,
};

// What the choice is made from, gathered once when the display starts.
struct PresentFacts {
  // TAMSOR_PRESENT: "accelerated" or "software" force a path; anything else is ignored.
  std::string_view forced;
  // The X display's name (DISPLAY), empty when there is none.
  std::string_view xDisplay;
  // A GPU render node (/dev/dri/renderD*) that this process may open.
  bool renderNode = false;
};

struct PresentChoice {
  PresentPath path = PresentPath::kSoftware;
  // One line for the log: why this path.
  std::string reason;
};

// The path to try first. Without a GPU render node, or on a display across the network, GL
// would be a software rasterizer drawing into a window-sized buffer and copying it over the
// same wire the window surface uses: the window surface does the same job at a fraction of
// the cost. With a render node the renderer is tried, and SoftwareRasterizer() checks what
// it turned out to be.
PresentChoice ChoosePresentPath(const PresentFacts& facts);

// True for a display name that reaches another machine ("host:0", "localhost:10.0"), false
// for the local ones (":0", "unix:0", a socket path).
bool RemoteXDisplay(std::string_view name);

// True when a renderer name or a GL_RENDERER string names a rasterizer on the CPU
// ("software", llvmpipe, softpipe, swrast and the like).
bool SoftwareRasterizer(std::string_view name);

// A rectangle, right and bottom exclusive.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right > left ? right - left : 0; }
  int Height() const { return bottom > top ? bottom - top : 0; }
  bool Empty() const { return Width() == 0 || Height() == 0; }
  bool operator==(const PixelRect&) const = default;
};

PixelRect Intersect(const PixelRect& a, const PixelRect& b);

// The part of a window that can be on a screen, in the window's own coordinates: its
// client area (at `windowX`, `windowY` on the desktop, `windowW` x `windowH`) cut to the
// desktop's bounding box, and never more than `maxSide` pixels a side. A window 32767 pixels
// a side shows at most a screen's worth of it; only that part is ever painted.
PixelRect VisiblePart(int windowX, int windowY, int windowW, int windowH, const PixelRect& desktop,
                      int maxSide);

// Where a `pictureW` x `pictureH` picture goes in a full-screen window: the largest size
// with its aspect kept (never zero), centred; the rest of the window is black.
struct Viewport {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Viewport&) const = default;
};
Viewport FitPicture(int windowW, int windowH, int pictureW, int pictureH);

// A point of the window in the picture's own coordinates, rounding toward minus infinity,
// so every window pixel over the picture maps to one picture pixel and every pixel outside
// it to coordinates outside 0..pictureW-1 / 0..pictureH-1.
void WindowToPicture(const Viewport& viewport, int pictureW, int pictureH, int wx, int wy, int& x,
                     int& y);

}  // namespace tamsor::sdl
