// running_game.cpp: starting the form and running its frames, each failure reported.
#include "shell/running_game.h"

#include <exception>
#include <string>

#include "media/game_error.h"

namespace tamsor {

RunningGame::RunningGame(const Platform& platform, media::ErrorReporter& errors)
    : form_(platform), errors_(errors) {}

void RunningGame::Report(const char* message) { errors_.ShowFrameError(media::BoxText(message)); }

bool RunningGame::Start() {
  std::string failure;
  try {
    form_.FormCreate();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The player's lists that were skipped for the game's own are told first, each once; then
  // a failure of the game's own lists, after which no frame runs.
  for (const std::string& notice : form_.DataNotices()) errors_.ShowError(notice);
  if (!failure.empty()) Report(failure.c_str());
  return Running();
}

void RunningGame::RunFrame() {
  media::Surface& back = form_.Back();
  draws_.Begin(back);
  try {
    form_.Timer1Timer();
    draws_.Finish(back);
  } catch (const std::exception& e) {
    draws_.Finish(back);
    Report(e.what());
  }
  ++frames_;
}

}  // namespace tamsor
