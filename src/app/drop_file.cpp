// drop_file.cpp: a dropped file handed to the menu with the cursor's position.
#include "app/drop_file.h"

#include <SDL.h>

#include <string>

#include "drop/picture_drop.h"
#include "media/data_files.h"
#include "media/sdl/sdl_input.h"

namespace tamsor::app {

void HandleDropFile(const SDL_Event& event, TForm1& form, sdl::SdlInput& input,
                    media::ErrorReporter& errors) {
  if (event.type != SDL_DROPFILE || event.drop.file == nullptr) return;
  const std::string file = event.drop.file;
  SDL_free(event.drop.file);
  int x = 0;
  int y = 0;
  if (!input.ReadCursor(x, y)) return;
  drop::DropFile(form, file, x, y, media::PlayerDataDir(), errors);
}

}  // namespace tamsor::app
