// sdl_errors.h: the game's error boxes, titled "Tamsor Game 2004", with the text on stderr.
//
// A box stops the game until the player dismisses it, and an error in a frame comes back at
// the next frame, so each distinct text is boxed once per run. stderr gets every distinct
// text once and then, for a text that keeps coming back, a count every 600 repeats (about
// ten seconds of frames) instead of a line per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "media/display.h"

struct SDL_Window;

namespace tamsor::sdl {

class ErrorBoxes : public media::ErrorReporter {
 public:
  // Shows one box with the given text; returns "" once it was shown and dismissed, else the
  // reason no box could be shown.
  using ShowBox = std::function<std::string(const std::string& boxText)>;

  static constexpr std::uint64_t kRepeatReport = 600;
  // Distinct texts remembered; beyond that a new text is still printed but no longer
  // counted or boxed, so a run of ever-changing messages cannot grow the record forever.
  static constexpr std::size_t kMaxRecords = 256;

  ErrorBoxes(ShowBox showBox, std::ostream& err);

  // Reports one occurrence of an error whose box text is `boxText`.
  void ShowError(const std::string& boxText) override;
  // Reports an error by its message (the box text gains its full stop here).
  void Report(const std::string& message);

  // How many times `boxText` has been reported so far (0 when never, or not recorded).
  std::uint64_t Count(const std::string& boxText) const;

 private:
  struct Record {
    std::string text;
    std::uint64_t count = 0;
  };
  ShowBox showBox_;
  std::ostream& err_;
  std::vector<Record> records_;
};

// The real box: SDL_ShowSimpleMessageBox with the error icon, over `window` while it is
// shown (none before the window first shows, or when there is none).
ErrorBoxes::ShowBox SdlMessageBox(SDL_Window* window);

}  // namespace tamsor::sdl
