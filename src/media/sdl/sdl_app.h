// sdl_app.h: the message loop on SDL2: window events, mouse buttons, and one frame per tick.
#pragma once

#include <cstdint>
#include <string>

#include "media/display.h"
#include "media/sdl/sdl_errors.h"

union SDL_Event;
struct SDL_Window;

namespace tamsor {
class TForm1;
namespace session {
class Recorder;
}
}  // namespace tamsor

namespace tamsor::sdl {

class SdlDisplay;
class SdlInput;
class SdlSoundBank;

class GameLoop {
 public:
  // Everything here outlives the loop. `window` may be null (it could not be made).
  GameLoop(TForm1& form, SDL_Window* window, SdlDisplay& display, SdlInput& input,
           SdlSoundBank& sound, ErrorBoxes& errors);

  // Shows the window; its first showing starts the display, and a display that cannot
  // start is reported (the game then runs on without a picture).
  void ShowWindow();
  // Handles every pending event and, while the timer is on, runs one frame per pass, until
  // the window is closed or a frame closes the form. Returns the exit status.
  int Run();

  // A recording of the session, told where each frame ends and where a picture was saved.
  void SetRecorder(session::Recorder* recorder) { recorder_ = recorder; }
  // Where F12 saves the game's picture.
  void SetPicturesFolder(const std::string& folder) { picturesFolder_ = folder; }

  // One event. Returns false when it ends the program.
  bool HandleEvent(const SDL_Event& event);
  // One tick of the timer: a frame, its error reported and that frame ended.
  void Tick();

 private:
  TForm1& form_;
  SDL_Window* window_;
  SdlDisplay& display_;
  SdlInput& input_;
  SdlSoundBank& sound_;
  ErrorBoxes& errors_;
  session::Recorder* recorder_ = nullptr;
  std::string picturesFolder_ = ".";

  void SaveScreenshot();
};

}  // namespace tamsor::sdl
