// input.h: the pointer, the two scroll-key levels, and the window's focus.
#pragma once

namespace tamsor::media {

class Input {
 public:
  virtual ~Input() = default;
  // Refreshes the two keyboard levels; both are off while the game's window is not in front.
  virtual void UpdateInput() = 0;
  // Scroll-up (K, Up, keypad 8) and scroll-down (J, Down, keypad 2) as of the last update.
  virtual bool ScrollUp() const = 0;
  virtual bool ScrollDown() const = 0;
  // The cursor in client coordinates, unclamped (negative or beyond the surface outside the
  // window). Returns false when the platform cannot give a position.
  virtual bool CursorPos(int& x, int& y) = 0;
};

}  // namespace tamsor::media
