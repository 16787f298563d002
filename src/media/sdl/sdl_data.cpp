// sdl_data.cpp: the desktop game's image lists found from the executable's folder.
#include "media/sdl/sdl_data.h"

#include <SDL.h>

#include <string>

namespace tamsor::sdl {

media::DataSearch GameDataSearch() {
  std::string base;
  if (char* path = SDL_GetBasePath()) {
    base = path;
    SDL_free(path);
  }
  return media::DataSearch::ForExecutable(base);
}

}  // namespace tamsor::sdl
