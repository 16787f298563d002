// sdl_input.h: the scroll keys and the cursor, read from SDL once per frame.
#pragma once

#include <cstdint>

#include "media/input.h"

struct SDL_Window;

namespace tamsor::sdl {

struct ScrollLevels {
  bool up = false;
  bool down = false;
};

// The two scroll levels from a keyboard state indexed by scancode (`count` entries, as
// SDL_GetKeyboardState gives it). Scroll-up is K, Up or keypad 8, scroll-down J, Down or
// keypad 2; the keypad keys have the same scancodes whatever Num Lock says. Without the
// keyboard focus both are off.
ScrollLevels ReadScrollKeys(const std::uint8_t* keys, int count, bool focused);

class SdlInput : public media::Input {
 public:
  // `window` is the game's window, or null when it could not be made (then no key is ever
  // on and the cursor is never known).
  explicit SdlInput(SDL_Window* window);

  void UpdateInput() override;
  bool ScrollUp() const override { return levels_.up; }
  bool ScrollDown() const override { return levels_.down; }
  bool CursorPos(int& x, int& y) override;

 private:
  SDL_Window* window_;
  ScrollLevels levels_;
};

}  // namespace tamsor::sdl
