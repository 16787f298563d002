// web_input.cpp: pointer coordinates, scroll keys and focus on a page.
#include "media/web/web_input.h"

#include <cmath>

namespace tamsor::web {

namespace {

constexpr double kFarOff = 1e6;

// Index into WebInput's held keys (kScrollKeyCodes), or -1.
int KeySlot(std::string_view code) {
  for (std::size_t i = 0; i < kScrollKeyCodes.size(); ++i) {
    if (code == kScrollKeyCodes[i]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool GameCoordinate(double offset, double shown, int size, int& out) {
  if (!(shown > 0) || !std::isfinite(shown) || !std::isfinite(offset) || size <= 0) return false;
  // The pixel under the point: a canvas shown at 1.25 times has game pixel 0 under CSS
  // pixels 0 to 1.25, so the scaled position is rounded down, also left of the canvas.
  double v = std::floor(offset * size / shown);
  if (v < -kFarOff) v = -kFarOff;
  if (v > kFarOff) v = kFarOff;
  out = static_cast<int>(v);
  return true;
}

void WebInput::PointerAt(double left, double top, double shownWidth, double shownHeight, int width,
                         int height) {
  int x = 0;
  int y = 0;
  // A position that cannot be mapped leaves the last one standing.
  if (!GameCoordinate(left, shownWidth, width, x) || !GameCoordinate(top, shownHeight, height, y))
    return;
  pending_.cursorKnown = true;
  pending_.cursorX = x;
  pending_.cursorY = y;
}

void WebInput::Key(std::string_view code, bool down) {
  const int slot = KeySlot(code);
  if (slot < 0) return;
  // Without the keyboard no key goes down; a release always counts.
  held_[static_cast<std::size_t>(slot)] = down && pending_.focused;
}

void WebInput::SetFocus(bool focused) {
  pending_.focused = focused;
  if (!focused) held_.fill(false);
}

media::FrameInput WebInput::TakeFrameInput() {
  pending_.scrollUp = held_[0] || held_[1] || held_[2];
  pending_.scrollDown = held_[3] || held_[4] || held_[5];
  media::FrameInput in = pending_;
  pending_.ClearEdges();
  return in;
}

}  // namespace tamsor::web
