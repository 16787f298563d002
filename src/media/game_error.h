// game_error.h: the one kind of error the game raises: a message a player can read.
#pragma once

#include <stdexcept>
#include <string>

namespace tamsor::media {

class GameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of an error box: the message, plus a full stop when its last character
// sorts after '.' (so "List index out of bounds (3)" gains one, "... failed." does not).
std::string BoxText(const std::string& message);

// How an error message quotes a player's text (a title, an argument): whole when short, else
// its first kEchoChars characters (cut between UTF-8 characters) and "...", so a box or a
// terminal line stays readable whatever was typed.
inline constexpr std::size_t kEchoChars = 60;
std::string Echo(const std::string& text);

}  // namespace tamsor::media
