// game_loop.h: the desktop program's message loop over the SDL platform: window events, mouse
// buttons, one frame of the running game per tick, and what the program does around the game
// (a recording, F12's pictures, dropped files).
#pragma once

#include <csignal>
#include <string>

#include "media/error_boxes.h"

union SDL_Event;
struct SDL_Window;

namespace tamsor {
class RunningGame;
namespace session {
class Recorder;
}
namespace sdl {
class SdlDisplay;
class SdlInput;
class SdlSoundBank;
}  // namespace sdl
}  // namespace tamsor

namespace tamsor::app {

class GameArchive;
class GameKeeper;
using sdl::SdlDisplay;
using sdl::SdlInput;
using sdl::SdlSoundBank;

class GameLoop {
 public:
  // Everything here outlives the loop. `window` may be null (it could not be made).
  GameLoop(RunningGame& game, SDL_Window* window, SdlDisplay& display, SdlInput& input,
           SdlSoundBank& sound, media::ErrorBoxes& errors);

  // Shows the window; its first showing starts the display, and a display that cannot
  // start is reported (the game then runs on without a picture).
  void ShowWindow();
  // Handles every pending event and, while the game runs, one frame per pass, until the
  // window is closed or a frame closes the form. Returns the exit status.
  int Run();

  // A recording of the session, told where each frame ends and where a picture was saved.
  void SetRecorder(session::Recorder* recorder) { recorder_ = recorder; }
  // Where F12 saves the game's picture.
  void SetPicturesFolder(const std::string& folder) { picturesFolder_ = folder; }
  // The unfinished game's keeper, told after every frame.
  void SetKeeper(GameKeeper* keeper) { keeper_ = keeper; }
  // The recordings of the games played, told after every frame.
  void SetArchive(GameArchive* archive) { archive_ = archive; }
  // A flag a signal handler sets (SIGHUP): the loop ends at its next pass, as on SDL_QUIT.
  void SetHangup(const volatile std::sig_atomic_t* flag) { hangup_ = flag; }

  // One event. Returns false when it ends the program.
  bool HandleEvent(const SDL_Event& event);
  // One tick of the timer: a frame, its error reported and that frame ended.
  void Tick();

 private:
  RunningGame& game_;
  SDL_Window* window_;
  SdlDisplay& display_;
  SdlInput& input_;
  SdlSoundBank& sound_;
  media::ErrorBoxes& errors_;
  session::Recorder* recorder_ = nullptr;
  GameKeeper* keeper_ = nullptr;
  GameArchive* archive_ = nullptr;
  const volatile std::sig_atomic_t* hangup_ = nullptr;
  std::string picturesFolder_ = ".";

  void SaveScreenshot();
};

}  // namespace tamsor::app
