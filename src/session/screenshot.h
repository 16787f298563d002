// screenshot.h: the player's pictures of the game (F12): where they go and under what name.
#pragma once

#include <unistd.h>

#include <ctime>
#include <string>

#include "media/surface.h"

namespace tamsor::session {

// The player's pictures folder: XDG_PICTURES_DIR from the environment or from the XDG
// user-dirs file (with $HOME expanded) when that folder exists, else the home folder, else
// the working directory (by its absolute name). `getenv` stands in for the environment in
// tests.
std::string PicturesFolder(const char* (*getenv)(const char*));

// Saves the game's picture (the back surface's top-left 800 x 600) as a PNG in `folder` under
// a new name made from `when` ("tamsor-YYYYMMDD-HHMMSS.png", then "-2", "-3", ... when taken);
// never overwrites a file, and no file of that name is ever seen half-written where the folder
// has hard links (elsewhere it is copied into a name taken with O_EXCL, then closed). Returns
// the name (without the folder). Throws GameError naming the file or folder on failure.
// `link` stands in for link(2) in tests.
using LinkFunction = int (*)(const char* from, const char* to);
std::string SaveScreenshot(const media::Surface& back, const std::string& folder, std::time_t when,
                           LinkFunction link = ::link);

}  // namespace tamsor::session
