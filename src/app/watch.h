// watch.h: `tamsor --watch [FILE]`: a recorded game played again in the window, as it was
// drawn at every frame. Space pauses, + and - change the speed (1x to 32x; sounds only at
// 1x), Esc ends; the player's mouse and keys reach nothing else.
#pragma once

#include <string>

namespace tamsor::app {

// The speeds, in frames run for each frame shown.
inline constexpr int kWatchSpeeds[] = {1, 2, 4, 8, 16, 32};

// Plays `file` ("" for the latest finished game in the state folder, which `getenv` finds).
// A recording that cannot be played is said in one line on stderr, naming the file and the
// reason, before any window, and the status is 1. Returns the program's exit status. Brings
// SDL's video up and down itself.
int Watch(const std::string& file, const char* (*getenv)(const char*));

}  // namespace tamsor::app
