// screenshot.h: the player's pictures of the game (F12): where they go and under what name.
#pragma once

#include <ctime>
#include <string>

#include "media/surface.h"

namespace tamsor::session {

// The player's pictures folder: XDG_PICTURES_DIR from the environment or from the XDG
// user-dirs file (with $HOME expanded) when that folder exists, else the home folder, else
// the working directory. `getenv` stands in for the environment in tests.
std::string PicturesFolder(const char* (*getenv)(const char*));

// Saves the game's picture (the back surface's top-left 800 x 600) as a PNG in `folder` under
// a new name made from `when` ("tamsor-YYYYMMDD-HHMMSS.png", then "-2", "-3", ... when taken);
// never overwrites a file. Returns the name (without the folder). Throws GameError naming the
// file on failure.
std::string SaveScreenshot(const media::Surface& back, const std::string& folder, std::time_t when);

}  // namespace tamsor::session
