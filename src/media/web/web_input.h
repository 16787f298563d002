// web_input.h: the pointer, the scroll keys and the page's focus, gathered between frames.
//
// The page hands every pointer, key and focus event over as it comes; the frame takes them
// all at its start as one record, exactly as the desktop's events are gathered. Mouse and one
// finger are the same pointer (the page passes only the primary one).
#pragma once

#include <array>
#include <string_view>

#include "media/input.h"

namespace tamsor::web {

// The game coordinate of a point `offset` CSS pixels from the canvas's left (or top) edge,
// where the canvas shows `size` game pixels over `shown` CSS pixels. Unclamped: a pointer
// left of or above the canvas gives a negative value, past it one beyond `size`. Values too
// far off to matter are held at a million either way; a canvas shown with no size, or a
// position that is not a number, gives nothing (false).
bool GameCoordinate(double offset, double shown, int size, int& out);

// The scroll keys as KeyboardEvent.code names them (the physical keys, as on the desktop): K,
// Up and keypad 8 scroll up, J, Down and keypad 2 down. The page asks the game for them.
inline constexpr std::array<const char*, 6> kScrollKeyCodes = {"KeyK", "ArrowUp",   "Numpad8",
                                                               "KeyJ", "ArrowDown", "Numpad2"};

class WebInput : public media::Input {
 public:
  // The pointer at (left, top) CSS pixels from the canvas's top-left corner, the canvas shown
  // `shownWidth` x `shownHeight` CSS pixels for its `width` x `height` game pixels.
  void PointerAt(double left, double top, double shownWidth, double shownHeight, int width,
                 int height);
  void PointerDown() { pending_.AddPress(); }
  void PointerUp() { pending_.AddRelease(); }
  // A key went down or up. Keys count as levels, whatever the key's own auto-repeat does.
  void Key(std::string_view code, bool down);
  // The page got or lost the keyboard (a blur, a hidden tab). Losing it lets go of every
  // key: their releases go to whatever has the keyboard then, never to the page.
  void SetFocus(bool focused);

  media::FrameInput TakeFrameInput() override;

 private:
  // Held keys, as kScrollKeyCodes: the first three scroll up, the others down.
  std::array<bool, kScrollKeyCodes.size()> held_{};
  media::FrameInput pending_;
};

}  // namespace tamsor::web
