// sdl_drop.h: files dropped on the game's window: a picture on one of the menu's two
// pictures becomes that puzzle (see drop/picture_drop.h).
#pragma once

union SDL_Event;

namespace tamsor {
class TForm1;
namespace media {
class ErrorReporter;
}
}  // namespace tamsor

namespace tamsor::sdl {

class SdlInput;

// One SDL_DROPFILE event. SDL gives no position with it, so the cursor's position at the drop
// decides which picture it landed on. Frees the event's file name.
void HandleDropFile(const SDL_Event& event, TForm1& form, SdlInput& input,
                    media::ErrorReporter& errors);

}  // namespace tamsor::sdl
