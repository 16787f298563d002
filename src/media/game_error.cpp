// game_error.cpp: the text of an error box.
#include "media/game_error.h"

namespace tamsor::media {

std::string BoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

std::string Echo(const std::string& text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte that starts a character (not a UTF-8 continuation byte).
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++chars > kEchoChars) return text.substr(0, i) + "...";
  }
  return text;
}

}  // namespace tamsor::media
