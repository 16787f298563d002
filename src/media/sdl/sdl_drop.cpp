// sdl_drop.cpp: a dropped file handed to the menu with the cursor's position.
#include "media/sdl/sdl_drop.h"

#include <SDL.h>

#include <string>

#include "drop/picture_drop.h"
#include "media/data_files.h"
#include "media/sdl/sdl_input.h"

namespace tamsor::sdl {

void HandleDropFile(const SDL_Event& event, TForm1& form, SdlInput& input,
                    media::ErrorReporter& errors) {
  if (event.type != SDL_DROPFILE || event.drop.file == nullptr) return;
  const std::string file = event.drop.file;
  SDL_free(event.drop.file);
  int x = 0;
  int y = 0;
  if (!input.ReadCursor(x, y)) return;
  drop::DropFile(form, file, x, y, media::PlayerDataDir(), errors);
}

}  // namespace tamsor::sdl
