// error_boxes.h: the game's error boxes, titled with its name (kGameTitle), with the text on
// the error stream, whatever shows the box (a desktop message box, a page's overlay).
//
// Two kinds of error. An error in a frame comes back at the next frame, and a box stops the
// game until the player dismisses it, so each distinct text of those is boxed once per run;
// the error stream gets it once and then, for a text that keeps coming back, a count every
// 600 repeats (about ten seconds of frames) instead of a line per frame. An error of
// something the player just did (a picture saved, a file dropped) is told every time: the
// player did it again and must learn that it failed again.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "media/display.h"
#include "media/game_error.h"

namespace tamsor::media {

class ErrorBoxes : public ErrorReporter {
 public:
  // Shows one box with the given text; returns "" once it was shown (on the desktop: and
  // dismissed), else the reason no box could be shown.
  using ShowBox = std::function<std::string(const std::string& boxText)>;

  static constexpr std::uint64_t kRepeatReport = 600;
  // Distinct texts remembered; beyond that a new text is still printed but no longer
  // counted or boxed, so a run of ever-changing messages cannot grow the record forever.
  static constexpr std::size_t kMaxRecords = 256;

  // Writes one line of the error stream.
  using WriteLine = std::function<void(const std::string& line)>;

  ErrorBoxes(ShowBox showBox, WriteLine writeLine);
  // The lines on a stream (stderr on the desktop).
  ErrorBoxes(ShowBox showBox, std::ostream& err)
      : ErrorBoxes(std::move(showBox),
                   [&err](const std::string& line) { err << line << std::endl; }) {}

  // An error of the player's action: boxed and printed every time.
  void ShowError(const std::string& boxText) override;
  void ReportAction(const std::string& message) { ShowError(BoxText(message)); }
  // One occurrence of an error in a frame (or at start-up): boxed once per text, repeats
  // counted quietly.
  void ShowFrameError(const std::string& boxText) override;
  // The same, by its message (the box text gains its full stop here).
  void Report(const std::string& message) { ShowFrameError(BoxText(message)); }

  // How many times `boxText` has been reported from frames so far (0 when never, or not
  // recorded).
  std::uint64_t Count(const std::string& boxText) const;

 private:
  struct Record {
    std::string text;
    std::uint64_t count = 0;
  };
  void Box(const std::string& boxText);

  ShowBox showBox_;
  WriteLine writeLine_;
  std::vector<Record> records_;
};

}  // namespace tamsor::media
