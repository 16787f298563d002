// main.cpp: the main block: SDL, the form and its components, the window, the message loop.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "media/sdl/sdl_app.h"
#include "media/sdl/sdl_data.h"
#include "media/sdl/sdl_display.h"
#include "media/sdl/sdl_errors.h"
#include "media/sdl/sdl_input.h"
#include "media/sdl/sdl_sound.h"
#include "shell/form.h"

namespace {

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

int RunGame() {
  using namespace tamsor;
  // The window exists (hidden) from the start so the input and the display can hold it;
  // it is shown only after FormCreate, like the form it stands for.
  std::unique_ptr<SDL_Window, WindowDeleter> window(sdl::CreateGameWindow());
  if (!window) std::cerr << "SDL: " << SDL_GetError() << std::endl;

  sdl::ErrorBoxes errors(sdl::SdlMessageBox(window.get()), std::cerr);
  sdl::SdlInput input(window.get());
  // The sound bank opens the audio device itself; without one the game is silent.
  sdl::SdlSoundBank sound;
  sdl::SdlDisplay display(window.get());
  sdl::SteadyClock clock;
  const media::DataSearch data = sdl::GameDataSearch();
  TForm1 form(Platform{display, sound, input, clock, &data});

  try {
    form.FormCreate();
  } catch (const std::exception& e) {
    // Shown before the window; the timer stays off and no frame ever runs.
    errors.Report(e.what());
  }

  sdl::GameLoop loop(form, window.get(), display, input, sound, errors);
  loop.ShowWindow();
  return loop.Run();
}

// The box for a failure outside the game's frames; stderr has the text already, and says why
// when no box can be shown.
void ApplicationErrorBox(const std::string& message) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Application Error", message.c_str(), nullptr) != 0) {
    std::cerr << "No error box could be shown: " << SDL_GetError() << std::endl;
  }
}

// stderr and the box; the status the program ends with.
int Fail(const std::string& message) {
  std::cerr << message << std::endl;
  ApplicationErrorBox(message);
  return 1;
}

// SDL falls back to video drivers that show nothing to anyone when it finds no desktop (no
// DISPLAY, no Wayland). Asked for by name (tests ask for "dummy") they are fine; picked by
// SDL on its own, the game would play unseen and unclosable for ever.
bool ShowsNothing(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "dummy") == 0 ||
                               std::strcmp(driver, "offscreen") == 0 ||
                               std::strcmp(driver, "evdev") == 0);
}

}  // namespace

int main(int, char**) {
  // Video alone: the sound bank brings up audio separately, so a missing sound device
  // cannot take the window down with it.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return Fail(std::string("SDL cannot be initialized: ") + SDL_GetError());
  }
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((asked == nullptr || *asked == '\0') && ShowsNothing(driver)) {
    const int status = Fail(std::string("No display is available: the only video driver SDL could "
                                        "start is \"") +
                            driver + "\", which shows nothing. Start the game on a desktop.");
    SDL_Quit();
    return status;
  }
  int status = 0;
  try {
    status = RunGame();
  } catch (const std::exception& e) {
    status = Fail(e.what());
  }
  SDL_Quit();
  return status;
}
