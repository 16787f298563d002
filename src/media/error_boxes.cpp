// error_boxes.cpp: a frame's error boxed once per distinct text with a quiet error stream; an
// action's error told every time.
#include "media/error_boxes.h"

#include <algorithm>
#include <utility>

#include "media/game_error.h"

namespace tamsor::media {

ErrorBoxes::ErrorBoxes(ShowBox showBox, WriteLine writeLine)
    : showBox_(std::move(showBox)), writeLine_(std::move(writeLine)) {}

void ErrorBoxes::ShowError(const std::string& boxText) {
  writeLine_(boxText);
  Box(boxText);
}

void ErrorBoxes::Box(const std::string& boxText) {
  // When no box can be shown (no display, no fonts, no dialog helper) stderr has had the
  // text already; it also says why, so a player on a broken desktop learns both.
  if (!showBox_) return;
  const std::string failure = showBox_(boxText);
  if (!failure.empty()) writeLine_("No error box could be shown: " + failure);
}

void ErrorBoxes::ShowFrameError(const std::string& boxText) {
  auto it = std::find_if(records_.begin(), records_.end(),
                         [&](const Record& r) { return r.text == boxText; });
  if (it != records_.end()) {
    // Seen before: the player already had the box. Only a count now and then.
    ++it->count;
    if ((it->count - 1) % kRepeatReport == 0) {
      writeLine_(boxText + " [repeated " + std::to_string(it->count - 1) + " times]");
    }
    return;
  }
  writeLine_(boxText);
  if (records_.size() >= kMaxRecords) return;
  records_.push_back(Record{boxText, 1});
  Box(boxText);
}

std::uint64_t ErrorBoxes::Count(const std::string& boxText) const {
  for (const Record& r : records_) {
    if (r.text == boxText) return r.count;
  }
  return 0;
}

}  // namespace tamsor::media
