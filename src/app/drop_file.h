// drop_file.h: files dropped on the game's window: a picture on one of the menu's two
// pictures becomes that puzzle (see drop/picture_drop.h).
#pragma once

union SDL_Event;

namespace tamsor {
class TForm1;
namespace media {
class ErrorReporter;
}
namespace sdl {
class SdlInput;
}
}  // namespace tamsor

namespace tamsor::app {

// One SDL_DROPFILE event. SDL gives no position with it, so the cursor's position at the drop
// decides which picture it landed on. Frees the event's file name.
void HandleDropFile(const SDL_Event& event, TForm1& form, sdl::SdlInput& input,
                    media::ErrorReporter& errors);

}  // namespace tamsor::app
