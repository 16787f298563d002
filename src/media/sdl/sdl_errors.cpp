// sdl_errors.cpp: error boxes shown once per distinct text, and a quiet stderr.
#include "media/sdl/sdl_errors.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "media/game_error.h"

namespace tamsor::sdl {

namespace {
constexpr char kTitle[] = "Tamsor Game 2004";
}

ErrorBoxes::ErrorBoxes(ShowBox showBox, std::ostream& err)
    : showBox_(std::move(showBox)), err_(err) {}

void ErrorBoxes::ShowError(const std::string& boxText) {
  auto it = std::find_if(records_.begin(), records_.end(),
                         [&](const Record& r) { return r.text == boxText; });
  if (it != records_.end()) {
    // Seen before: the player already had the box. Only a count now and then.
    ++it->count;
    if ((it->count - 1) % kRepeatReport == 0) {
      err_ << boxText << " [repeated " << (it->count - 1) << " times]" << std::endl;
    }
    return;
  }
  err_ << boxText << std::endl;
  if (records_.size() >= kMaxRecords) return;
  records_.push_back(Record{boxText, 1});
  // When no box can be shown (no display, no fonts, no dialog helper) stderr has had the
  // text already; it also says why, so a player on a broken desktop learns both.
  if (!showBox_) return;
  const std::string failure = showBox_(boxText);
  if (!failure.empty()) err_ << "No error box could be shown: " << failure << std::endl;
}

void ErrorBoxes::Report(const std::string& message) { ShowError(media::BoxText(message)); }

std::uint64_t ErrorBoxes::Count(const std::string& boxText) const {
  for (const Record& r : records_) {
    if (r.text == boxText) return r.count;
  }
  return 0;
}

ErrorBoxes::ShowBox SdlMessageBox(SDL_Window* window) {
  return [window](const std::string& boxText) {
    SDL_Window* parent = nullptr;
    if (window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0) parent = window;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, boxText.c_str(), parent) == 0) {
      return std::string();
    }
    const std::string reason = SDL_GetError();
    return reason.empty() ? std::string("unknown reason") : reason;
  };
}

}  // namespace tamsor::sdl
