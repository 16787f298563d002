// sdl_input.cpp: scroll-key levels and the cursor in client coordinates.
#include "media/sdl/sdl_input.h"

#include <SDL.h>

#include <initializer_list>

#include "media/sdl/sdl_display.h"

namespace tamsor::sdl {

namespace {

bool AnyDown(const std::uint8_t* keys, int count, std::initializer_list<SDL_Scancode> codes) {
  for (SDL_Scancode code : codes) {
    if (code >= 0 && code < count && keys[code] != 0) return true;
  }
  return false;
}

}  // namespace

ScrollLevels ReadScrollKeys(const std::uint8_t* keys, int count, bool focused) {
  ScrollLevels levels;
  if (!focused || keys == nullptr || count <= 0) return levels;
  levels.up = AnyDown(keys, count, {SDL_SCANCODE_K, SDL_SCANCODE_UP, SDL_SCANCODE_KP_8});
  levels.down = AnyDown(keys, count, {SDL_SCANCODE_J, SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2});
  return levels;
}

SdlInput::SdlInput(SDL_Window* window) : window_(window) {}

media::FrameInput SdlInput::TakeFrameInput() {
  media::FrameInput in = pending_;
  pending_.ClearEdges();
  in.cursorKnown = ReadCursor(in.cursorX, in.cursorY);
  if (in.cursorKnown && display_ != nullptr) display_->WindowToGame(in.cursorX, in.cursorY);
  // Levels as of the last event pump: a key pressed and released between two frames is
  // not seen, and the keys count only while the game's window has the keyboard.
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  in.focused = window_ != nullptr && SDL_GetKeyboardFocus() == window_;
  const ScrollLevels levels = ReadScrollKeys(keys, count, in.focused);
  in.scrollUp = levels.up;
  in.scrollDown = levels.down;
  return in;
}

bool SdlInput::ReadCursor(int& x, int& y) const {
  if (window_ == nullptr) return false;
  if (SDL_GetMouseFocus() == window_) {
    // Over the window (or dragging out of it with a button held): SDL's own
    // window-relative position, which follows every motion event, pointer warps included.
    SDL_GetMouseState(&x, &y);
    return true;
  }
  // Elsewhere on the desktop: the global position minus the client origin, negative to the
  // left of and above the window.
  int gx = 0;
  int gy = 0;
  int wx = 0;
  int wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(window_, &wx, &wy);
  x = gx - wx;
  y = gy - wy;
  return true;
}

}  // namespace tamsor::sdl
