// sdl_input.h: the frame's input record on SDL: buttons from events, the cursor and the keys
// read once per frame.
#pragma once

#include <cstdint>

#include "media/input.h"

struct SDL_Window;

namespace tamsor::sdl {

class SdlDisplay;

struct ScrollLevels {
  bool up = false;
  bool down = false;
};

// The two scroll levels from a keyboard state indexed by scancode (`count` entries, as
// SDL_GetKeyboardState gives it). Scroll-up is K, Up or keypad 8, scroll-down J, Down or
// keypad 2; the keypad keys have the same scancodes whatever Num Lock says. Without the
// keyboard focus both are off.
ScrollLevels ReadScrollKeys(const std::uint8_t* keys, int count, bool focused);

// Gathers the mouse buttons from the window's events as they come and reads the cursor, the
// keys and the focus when the frame takes its record.
class SdlInput : public media::Input {
 public:
  // `window` is the game's window, or null when it could not be made (then no key is ever
  // on and the cursor is never known).
  explicit SdlInput(SDL_Window* window);

  media::FrameInput TakeFrameInput() override;

  // The display whose picture place turns window coordinates into the game's (full screen).
  void MapCursorWith(const SdlDisplay* display) { display_ = display; }

  // A game button (left, right or middle) went down or came up.
  void ButtonDown() { pending_.AddPress(); }
  void ButtonUp() { pending_.AddRelease(); }
  // The cursor now, in client coordinates; false when there is no window.
  bool ReadCursor(int& x, int& y) const;

 private:
  SDL_Window* window_;
  const SdlDisplay* display_ = nullptr;
  media::FrameInput pending_;
};

}  // namespace tamsor::sdl
