// running_game.cpp: starting the form and running its frames, each failure reported.
#include "shell/running_game.h"

#include <exception>
#include <string>

#include "media/game_error.h"

namespace tamsor {

RunningGame::RunningGame(const Platform& platform, media::ErrorReporter& errors)
    : form_(platform), errors_(errors) {}

void RunningGame::Report(const char* message) { errors_.ShowError(media::BoxText(message)); }

bool RunningGame::Start() {
  try {
    form_.FormCreate();
  } catch (const std::exception& e) {
    Report(e.what());
  }
  return Running();
}

void RunningGame::RunFrame() {
  try {
    form_.Timer1Timer();
  } catch (const std::exception& e) {
    Report(e.what());
  }
  ++frames_;
}

}  // namespace tamsor
