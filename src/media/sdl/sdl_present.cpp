// sdl_present.cpp: the presenting path, the visible part of a window, the full-screen place.
#include "media/sdl/sdl_present.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace tamsor::sdl {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for a negative char, so bytes above 127 go through unsigned char
  // first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Floor of a / b for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // Division in C++ drops the fraction toward zero, so a negative a is negated, rounded up and
  // negated back: -7 / 3 gives -((7 + 2) / 3) = -3, where plain division gives -2.
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

bool RemoteXDisplay(std::string_view name) {
  // "[host]:display[.screen]"; a path (launchd's sockets) is local.
  if (name.empty() || name.front() == '/') return false;
  // The last colon is the one before the display number, so a host that itself contains colons
  // stays whole.
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string host = Lower(name.substr(0, colon));
  return !host.empty() && host != "unix";
}

bool SoftwareRasterizer(std::string_view name) {
  const std::string lower = Lower(name);
  // These must stay in lower case: they are searched for anywhere in the lowered name, so extra
  // text around them does not matter.
  static constexpr std::array<std::string_view, 5> kSoftware = {"software", "llvmpipe", "softpipe",
                                                                "swrast", "swiftshader"};
  return std::any_of(kSoftware.begin(), kSoftware.end(),
                     [&](std::string_view s) { return lower.find(s) != std::string::npos; });
}

PresentChoice ChoosePresentPath(const PresentFacts& facts) {
  if (facts.forced == "accelerated")
    return {PresentPath::kAccelerated, "TAMSOR_PRESENT=accelerated"};
  if (facts.forced == "software") return {PresentPath::kSoftware, "TAMSOR_PRESENT=software"};
  // Asked before the render node, because a GPU on this machine does not help a display on another
  // one.
  if (RemoteXDisplay(facts.xDisplay)) {
    return {PresentPath::kSoftware, "the display is across the network"};
  }
  if (!facts.renderNode) return {PresentPath::kSoftware, "no GPU render node"};
  return {PresentPath::kAccelerated, "a GPU render node"};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet would leave right below left; all of them become the same zero
  // rectangle, so they compare equal.
  if (r.Empty()) return PixelRect{};
  return r;
}

PixelRect VisiblePart(int windowX, int windowY, int windowW, int windowH, const PixelRect& desktop,
                      int maxSide) {
  const PixelRect window{0, 0, std::max(0, windowW), std::max(0, windowH)};
  // The desktop in the window's coordinates (64-bit: positions and sizes near the limits).
  auto shift = [](int v, int by) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{v} - by, -(1 << 30), 1 << 30));
  };
  const PixelRect seen{shift(desktop.left, windowX), shift(desktop.top, windowY),
                       shift(desktop.right, windowX), shift(desktop.bottom, windowY)};
  PixelRect part = Intersect(window, seen);
  if (part.Empty()) return part;
  // The cut keeps the left and top edges and gives up pixels on the right and at the bottom.
  part.right = std::min(part.right, part.left + maxSide);
  part.bottom = std::min(part.bottom, part.top + maxSide);
  return part;
}

Viewport FitPicture(int windowW, int windowH, int pictureW, int pictureH) {
  windowW = std::max(1, windowW);
  windowH = std::max(1, windowH);
  // The side that limits the scale takes the window's whole size; the other keeps the
  // picture's aspect, rounded down.
  Viewport v;
  // Compares windowW / pictureW with windowH / pictureH by cross-multiplying, so nothing is
  // rounded. For 640 x 480 in 1920 x 1080, 921600 exceeds 691200, so the height limits: h = 1080,
  // w = 1440, x = 240.
  if (std::int64_t{windowW} * pictureH <= std::int64_t{windowH} * pictureW) {
    v.w = windowW;
    v.h = static_cast<int>(std::int64_t{windowW} * pictureH / pictureW);
  } else {
    v.h = windowH;
    v.w = static_cast<int>(std::int64_t{windowH} * pictureW / pictureH);
  }
  // A very thin picture can round down to 0 here; at least 1 also keeps WindowToPicture from
  // dividing by zero.
  v.w = std::max(1, v.w);
  v.h = std::max(1, v.h);
  v.x = (windowW - v.w) / 2;
  v.y = (windowH - v.h) / 2;
  return v;
}

void WindowToPicture(const Viewport& viewport, int pictureW, int pictureH, int wx, int wy, int& x,
                     int& y) {
  // With x = 240, w = 1440 and a picture 640 wide, wx 239 gives -1, 240 gives 0, 1679 gives 639
  // and 1680 gives 640. Rounding toward zero would put 239 on column 0.
  x = static_cast<int>(FloorDiv((std::int64_t{wx} - viewport.x) * pictureW, viewport.w));
  y = static_cast<int>(FloorDiv((std::int64_t{wy} - viewport.y) * pictureH, viewport.h));
}

}  // namespace tamsor::sdl
