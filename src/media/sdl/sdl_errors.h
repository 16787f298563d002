// sdl_errors.h: the desktop's error box: SDL's message box behind the game's ErrorBoxes
// (media/error_boxes.h), with the text on stderr.
#pragma once

#include "media/error_boxes.h"

struct SDL_Window;

namespace tamsor::sdl {

using ErrorBoxes = media::ErrorBoxes;

// The real box: SDL_ShowSimpleMessageBox with the error icon, over `window` while it is
// shown (none before the window first shows, or when there is none).
ErrorBoxes::ShowBox SdlMessageBox(SDL_Window* window);

}  // namespace tamsor::sdl
