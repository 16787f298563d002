// sdl_data.h: the desktop game's image lists: ./data, the player's folder, then the folder
// installed beside the executable.
#pragma once

#include "media/data_files.h"

namespace tamsor::sdl {

// The search for the executable SDL reports as running (its base path).
media::DataSearch GameDataSearch();

}  // namespace tamsor::sdl
