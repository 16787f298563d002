// title.h: a puzzle's title as the caption can show it: well-formed UTF-8 without control
// characters, counted and cut in whole characters.
#pragma once

#include <cstddef>
#include <string>

namespace tamsor::puzzle_making {

// The title cleaned: a byte that is no part of well-formed UTF-8 becomes the replacement
// character U+FFFD; control characters go (a tab, a line break and the other white-space
// controls become a space); white space at both ends is trimmed.
std::string CleanTitle(const std::string& title);

// The characters (code points) in well-formed UTF-8.
std::size_t CharacterCount(const std::string& utf8);

// The first `count` characters of well-formed UTF-8 (all of it if it is shorter).
std::string FirstCharacters(const std::string& utf8, std::size_t count);

// Removes the last character, all of its bytes.
void DropLastCharacter(std::string& utf8);

}  // namespace tamsor::puzzle_making
