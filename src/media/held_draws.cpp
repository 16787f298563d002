// held_draws.cpp: doing a held frame's draws: all of them, only where the frame differs from
// the last, or none when they are done already.
#include "media/held_draws.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "media/pattern_area.h"
#include "media/shown_picture.h"

namespace tamsor::media {

namespace {

// The parts are found in the tiles the shown picture compares.
constexpr int kTile = ShownPicture::kTile;
// A frame whose differing draws reach more than this share of the tiles is drawn whole.
constexpr int kMostTilesPercent = 60;
// Coordinates further out than this are not moved about (a part drawn at an offset).
constexpr std::int64_t kFar = 1 << 28;

// True when the call puts down only the item's own pixels, whatever the surface held there.
bool Overwrites(const DrawCall& call) {
  switch (call.kind) {
    case DrawCall::kCopy:
    case DrawCall::kRotated: return true;
    case DrawCall::kAlpha: return call.alpha <= 0 || call.alpha >= 255;
    case DrawCall::kAdd: return call.alpha <= 0;
  }
  return false;
}

// True when the call puts an opaque picture over every pixel of `dest`: nothing drawn before
// it shows.
bool Covers(const DrawCall& call, const Surface& dest) {
  if (call.kind != DrawCall::kCopy || call.item->transparent) return false;
  PatternArea area;
  if (!FindPattern(*call.item, call.pattern, area)) return false;
  return call.x <= 0 && call.y <= 0 && std::int64_t{call.x} + area.width >= dest.width &&
         std::int64_t{call.y} + area.height >= dest.height;
}

Rect Clamped(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
             const Surface& dest) {
  const auto clamp = [](std::int64_t v, int hi) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, hi));
  };
  return Rect{clamp(left, dest.width), clamp(top, dest.height), clamp(right, dest.width),
              clamp(bottom, dest.height)};
}

// The box on `dest` the call may draw in (empty when none); the whole surface when it cannot
// be told, or when the call lies too far out to be drawn at an offset.
Rect Reach(const DrawCall& call, const Surface& dest) {
  const Rect whole{0, 0, dest.width, dest.height};
  switch (call.kind) {
    case DrawCall::kCopy: {
      if (std::abs(std::int64_t{call.x}) > kFar || std::abs(std::int64_t{call.y}) > kFar)
        return whole;
      const ImageItem& item = *call.item;
      return Clamped(call.x, call.y, std::int64_t{call.x} + item.PatternWidth(),
                     std::int64_t{call.y} + item.PatternHeight(), dest);
    }
    case DrawCall::kAdd:
    case DrawCall::kAlpha: {
      const Rect& r = call.rect;
      if (std::abs(std::int64_t{r.left}) > kFar || std::abs(std::int64_t{r.top}) > kFar ||
          std::abs(std::int64_t{r.right}) > kFar || std::abs(std::int64_t{r.bottom}) > kFar)
        return whole;
      return Clamped(std::min(r.left, r.right), std::min(r.top, r.bottom),
                     std::max(r.left, r.right), std::max(r.top, r.bottom), dest);
    }
    case DrawCall::kRotated: {
      if (std::abs(std::int64_t{call.x}) > kFar || std::abs(std::int64_t{call.y}) > kFar)
        return whole;
      return call.item->TurnedReach(dest, call.x, call.y, call.width, call.height, call.pattern,
                                    call.centerX, call.centerY, call.angle);
    }
  }
  return whole;
}

// True when the call's places can be moved by a surface's width or height without overflowing.
bool Movable(const DrawCall& call) {
  for (const int v :
       {call.x, call.y, call.rect.left, call.rect.top, call.rect.right, call.rect.bottom}) {
    if (std::abs(std::int64_t{v}) > kFar) return false;
  }
  return true;
}

// The call moved by (-dx, -dy): what it draws at (x, y) on the surface it draws at
// (x - dx, y - dy) on a part whose corner is (dx, dy).
DrawCall Moved(DrawCall call, int dx, int dy) {
  call.x -= dx;
  call.y -= dy;
  call.rect =
      Rect{call.rect.left - dx, call.rect.top - dy, call.rect.right - dx, call.rect.bottom - dy};
  return call;
}

// Asks for the cache lines of `r` on `surface` ahead of their use. Inlined where it is asked
// for: as a function of its own the compiler finds it does nothing and drops the call.
[[gnu::always_inline]] inline void Prefetch(const Surface& surface, const Rect& r) {
  constexpr std::ptrdiff_t kLine = 64;
  for (int y = r.top; y < r.bottom; ++y) {
    const auto* at = reinterpret_cast<const char*>(surface.Row(y) + r.left);
    const auto* end = reinterpret_cast<const char*>(surface.Row(y) + r.right);
    for (; at < end; at += kLine) __builtin_prefetch(at);
    __builtin_prefetch(end - 1);
  }
}

bool Meet(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void Draw(const DrawCall& call, Surface& dest) {
  const ImageItem& item = *call.item;
  switch (call.kind) {
    case DrawCall::kCopy: item.DrawImage(dest, call.x, call.y, call.pattern); break;
    case DrawCall::kAdd: item.DrawImageAdd(dest, call.rect, call.pattern, call.alpha); break;
    case DrawCall::kAlpha: item.DrawImageAlpha(dest, call.rect, call.pattern, call.alpha); break;
    case DrawCall::kRotated:
      item.DrawImageRotated(dest, call.x, call.y, call.width, call.height, call.pattern,
                            call.centerX, call.centerY, call.angle);
      break;
  }
}

HeldDraws::HeldDraws() {
  frame_.reserve(kRoom);
  last_.reserve(kRoom);
  frameReach_.reserve(kRoom);
  lastReach_.reserve(kRoom);
  changing_.reserve(2 * kRoom);
  baseCalls_.reserve(kRoom);
}

void HeldDraws::Begin(Surface& dest) {
  frame_.clear();
  dest.held = this;
}

bool HeldDraws::Finish(Surface& dest) {
  // Done already (the frame was presented) or never begun.
  if (dest.held != this) return false;
  dest.held = nullptr;
  // The surface holds the last frame's picture, untouched since.
  const bool continuous = lastPicture_ != 0 && dest.picture == lastPicture_;
  const bool onBackground = !frame_.empty() && Covers(frame_.front(), dest);
  if (continuous && frame_ == last_ &&
      (onBackground || std::all_of(frame_.begin(), frame_.end(), Overwrites))) {
    lastDone_ = Done::kNothing;
    LogUndrawn(dest);
    return false;
  }
  // Where each draw reaches, found while its item is alive (the next frame's parts need this
  // frame's too); the last frame's are kept from then.
  frameReach_.clear();
  for (const DrawCall& call : frame_) frameReach_.push_back(Reach(call, dest));
  const std::uint64_t before = dest.picture;
  if (continuous && onBackground && DrawParts(dest)) {
    LogUndrawn(dest);
    dest.partsOf = before;
    dest.parts.assign(drawn_.begin(), drawn_.end());
    lastDone_ = Done::kParts;
  } else {
    for (const DrawCall& call : frame_) Draw(call, dest);
    dest.partsOf = 0;
    dest.parts.clear();
    lastDone_ = Done::kWhole;
  }
  dest.picture = NewStamp();
  lastPicture_ = dest.picture;
  std::swap(frame_, last_);
  std::swap(frameReach_, lastReach_);
  frame_.clear();
  return true;
}

void HeldDraws::LogUndrawn(Surface& dest) const {
  // Not done through the drawing operations, but asked for: a surface that logs its draws
  // gets them as if they were.
  if (dest.drawLog != nullptr)
    dest.drawLog->insert(dest.drawLog->end(), frame_.begin(), frame_.end());
}

std::size_t HeldDraws::BaseFor(Surface& dest, std::size_t first) {
  const std::size_t kept = baseCalls_.size();
  if (kept > 0 && base_.width == dest.width && base_.height == dest.height &&
      kept <= frame_.size() && std::equal(baseCalls_.begin(), baseCalls_.end(), frame_.begin()))
    return kept;
  // The frame begins otherwise: the base is made again of the draws it shares with the last
  // frame, when there are more than its background (one copy each way).
  baseCalls_.clear();
  if (first < 2) return 0;
  base_.width = dest.width;
  base_.height = dest.height;
  base_.pixels.resize(static_cast<std::size_t>(dest.width) * dest.height);
  for (std::size_t i = 0; i < first; ++i) Draw(frame_[i], base_);
  baseCalls_.assign(frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(first));
  ++baseMade_;
  return first;
}

bool HeldDraws::DrawParts(Surface& dest) {
  // The draws both frames begin and end with, the same in the same order, reach the same
  // pixels the same way. Between them the draws are paired by their place after the first:
  // a pair of the same draw reaches the same pixels the same way too (the tray's caps among
  // the rocking pieces, a held piece standing still among its sparks). The others, of either
  // frame, mark the tiles they reach; outside those tiles every pixel is covered by the same
  // draws in the same order as in the last frame.
  const std::size_t n = frame_.size();
  const std::size_t m = last_.size();
  if (!std::all_of(frame_.begin(), frame_.end(), Movable)) return false;
  std::size_t first = 0;
  while (first < n && first < m && frame_[first] == last_[first]) ++first;
  if (first == 0) return false;  // not the same background
  std::size_t tail = 0;
  while (tail < n - first && tail < m - first && frame_[n - 1 - tail] == last_[m - 1 - tail])
    ++tail;
  // Where the draws between reach that are not the same draw in both frames at their place.
  changing_.clear();
  for (std::size_t i = first; i < std::max(n, m) - tail; ++i) {
    const bool inFrame = i < n - tail;
    const bool inLast = i < m - tail;
    if (inFrame && inLast && frame_[i] == last_[i]) continue;
    if (inFrame) changing_.push_back(frameReach_[i]);
    if (inLast) changing_.push_back(lastReach_[i]);
  }
  const int tilesX = (dest.width + kTile - 1) / kTile;
  const int tilesY = (dest.height + kTile - 1) / kTile;
  const std::size_t tileCount = static_cast<std::size_t>(tilesX) * tilesY;
  // Room for the most parts and the largest: only the first frame done in parts on a surface
  // of this size allocates.
  runs_.reserve(tileCount);
  drawn_.reserve(tileCount);
  dest.parts.reserve(tileCount);
  part_.pixels.reserve(dest.pixels.size());
  tiles_.assign(tileCount, 0);
  const auto mark = [&](const Rect& r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    for (int ty = r.top / kTile; ty <= (r.bottom - 1) / kTile; ++ty)
      std::fill_n(tiles_.begin() + static_cast<std::ptrdiff_t>(ty) * tilesX + r.left / kTile,
                  (r.right - 1) / kTile - r.left / kTile + 1, 1);
  };
  for (const Rect& r : changing_) mark(r);
  const std::size_t marked = static_cast<std::size_t>(std::count(tiles_.begin(), tiles_.end(), 1));
  if (marked * 100 > tiles_.size() * kMostTilesPercent) return false;

  TileRuns(tiles_, tilesX, tilesY, kTile, dest.width, dest.height, runs_);

  // Each part drawn on a surface of its own size: the pixels of the frame's first draws taken
  // from the base (a copy a row), then every later draw of the frame that reaches it, moved by
  // its corner. The part goes in whole, and the surface is told where the parts are: whoever
  // shows it need not look for the changes. (Cutting each part down to the pixels that differ
  // from the surface's cost the game more, in reading the surface cold after the sleep, than it
  // spared the server in the pixels it takes.)
  const std::size_t from = BaseFor(dest, first);
  drawn_.clear();
  for (const Rect& run : runs_) {
    // Only where the differing draws reach can a pixel of the run change: the run is cut to the
    // box around those that meet it (its tiles stick out past them).
    Rect p{run.right, run.bottom, run.left, run.top};
    const auto take = [&](const Rect& r) {
      if (!Meet(r, run)) return;
      p = Rect{std::min(p.left, std::max(r.left, run.left)),
               std::min(p.top, std::max(r.top, run.top)),
               std::max(p.right, std::min(r.right, run.right)),
               std::max(p.bottom, std::min(r.bottom, run.bottom))};
    };
    for (const Rect& r : changing_) take(r);
    if (Empty(p)) continue;
    drawn_.push_back(p);
    part_.width = p.right - p.left;
    part_.height = p.bottom - p.top;
    part_.pixels.resize(static_cast<std::size_t>(part_.width) * part_.height);
    // After the frame's sleep the base and the surface's rows the part goes into are mostly out
    // of the cache: asked for all at once, they come together instead of one miss after another.
    Prefetch(dest, p);
    if (from > 0) {
      Prefetch(base_, p);
      for (int y = 0; y < part_.height; ++y) {
        std::memcpy(part_.Row(y), base_.Row(p.top + y) + p.left,
                    static_cast<std::size_t>(part_.width) * sizeof(std::uint32_t));
      }
    }
    for (std::size_t i = from; i < n; ++i) {
      if (Meet(frameReach_[i], p)) Draw(Moved(frame_[i], p.left, p.top), part_);
    }
    for (int y = p.top; y < p.bottom; ++y) {
      std::memcpy(dest.Row(y) + p.left, part_.Row(y - p.top),
                  static_cast<std::size_t>(part_.width) * sizeof(std::uint32_t));
    }
  }
  return true;
}

}  // namespace tamsor::media
