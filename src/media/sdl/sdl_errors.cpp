// sdl_errors.cpp: the desktop's error box, SDL's message box.
#include "media/sdl/sdl_errors.h"

#include <SDL.h>

#include "media/display.h"

namespace tamsor::sdl {

// Returns a callable that keeps the raw window pointer and checks the shown flag at each call, so
// the window must outlive it.
ErrorBoxes::ShowBox SdlMessageBox(SDL_Window* window) {
  return [window](const std::string& boxText) {
    SDL_Window* parent = nullptr;
    if (window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0) parent = window;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, media::kGameTitle, boxText.c_str(),
                                 parent) == 0) {
      return std::string();
    }
    const std::string reason = SDL_GetError();
    // An empty string means the box was shown, so a failure must return some text.
    return reason.empty() ? std::string("unknown reason") : reason;
  };
}

}  // namespace tamsor::sdl
