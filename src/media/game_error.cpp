// game_error.cpp: the text of an error box.
#include "media/game_error.h"

namespace tamsor::media {

std::string BoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace tamsor::media
