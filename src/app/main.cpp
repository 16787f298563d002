// main.cpp: the main block: SDL, the form and its components, the window, the message loop.
#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/game_archive.h"
#include "app/game_keeper.h"
#include "app/game_loop.h"
#include "app/watch.h"
#include "media/sdl/sdl_clock.h"
#include "media/sdl/sdl_data.h"
#include "media/sdl/sdl_display.h"
#include "media/sdl/sdl_errors.h"
#include "media/sdl/sdl_input.h"
#include "media/sdl/sdl_sound.h"
#include "media/sdl/sdl_x11_errors.h"
#include "session/options.h"
#include "session/recorder.h"
#include "session/screenshot.h"
#include "shell/running_game.h"

namespace {

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

const char* Getenv(const char* name) { return std::getenv(name); }

// SDL makes SIGINT and SIGTERM a quit event; a hangup (the terminal or the session going)
// ends the game the same way, through this flag the loop reads: the game is kept on the way out.
volatile std::sig_atomic_t hangup = 0;
extern "C" void OnHangup(int) { hangup = 1; }

// Showing the window waits inside SDL until the window manager has put it on the screen, with
// no limit. A window manager that never does (openbox drops a request that comes while it is
// still starting) would leave the game running unseen and silent; after the limit the game
// says so and ends with status 1.
class ShowWatch {
 public:
  explicit ShowWatch(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (shown_.wait_for(lock, limit, [this] { return done_; })) return;
          std::cerr << "The window manager did not show the game's window within " << limit.count()
                    << " s." << std::endl;
          std::_Exit(1);
        }) {}
  ShowWatch(const ShowWatch&) = delete;
  ShowWatch& operator=(const ShowWatch&) = delete;
  ~ShowWatch() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    shown_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable shown_;
  bool done_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};
constexpr std::chrono::seconds kShowLimit{30};

int RunGame(const tamsor::session::GameOptions& options) {
  using namespace tamsor;
  // A recording starts before anything else, so a file that cannot be written is said at once.
  std::optional<session::Recorder> recorder;
  if (!options.recordPath.empty()) {
    recorder.emplace(options.recordPath);
    // A pipe whose reader has gone fails its writes (the recording then stops and says so)
    // instead of ending the game.
    if (!recorder->Seekable()) signal(SIGPIPE, SIG_IGN);
  }

  // The window exists (hidden) from the start so the input and the display can hold it;
  // it is shown only after FormCreate, like the form it stands for.
  std::unique_ptr<SDL_Window, WindowDeleter> window(sdl::CreateGameWindow());
  if (!window) std::cerr << "SDL: " << SDL_GetError() << std::endl;

  sdl::ErrorBoxes errors(sdl::SdlMessageBox(window.get()), std::cerr);
  // A recording that stops is told through the boxes while they last.
  struct StopReportGuard {
    session::Recorder* recorder;
    ~StopReportGuard() {
      if (recorder != nullptr) recorder->OnStop(nullptr);
    }
  } stopReportGuard{recorder ? &*recorder : nullptr};
  if (recorder) recorder->OnStop([&errors](const std::string& message) { errors.Report(message); });
  sdl::SdlInput input(window.get());
  // The sound bank opens the audio device itself; without one the game is silent.
  sdl::SdlSoundBank sound;
  sdl::SdlDisplay display(window.get());
  sdl::SteadyClock clock;
  // Recording, the form reads its input and the clock through the recorder.
  std::optional<session::RecordingInput> recordedInput;
  std::optional<session::RecordingClock> recordedClock;
  if (recorder) {
    recordedInput.emplace(input, *recorder);
    recordedClock.emplace(clock, *recorder);
  }
  media::Input& platformInput = recordedInput ? static_cast<media::Input&>(*recordedInput) : input;
  media::Clock& platformClock = recordedClock ? static_cast<media::Clock&>(*recordedClock) : clock;
  // Every game played is recorded in the state folder too, to be watched again.
  app::GameArchive archive(app::ArchiveFolder(Getenv), std::cerr);
  app::ArchiveInput formInput(platformInput, archive);
  app::ArchiveClock formClock(platformClock, archive);
  const media::DataSearch data = sdl::GameDataSearch();
  RunningGame game(Platform{display, sound, formInput, formClock, &data}, errors);
  // Shown before the window: the player's lists that were skipped, then a failure of the
  // game's own, after which the timer stays off and no frame ever runs.
  game.Start();
  // The game left unfinished last time, in place before the first frame. A recording starts
  // with the intro, as its replay does (the kept game then stays for another start).
  app::GameKeeper keeper(app::KeptGamePath(Getenv), errors, std::cerr);
  if (game.Running() && !options.fresh && !recorder) keeper.Restore(game);
  // The lists' fingerprint that every snapshot carries is worked out once, here, rather than
  // in the frame of the first save (tens of milliseconds).
  if (game.Running()) game.Form().Fingerprint();
  if (game.Running()) archive.Started(game);

  app::GameLoop loop(game, window.get(), display, input, sound, errors);
  loop.SetKeeper(&keeper);
  loop.SetArchive(&archive);
  loop.SetHangup(&hangup);
  if (recorder) loop.SetRecorder(&*recorder);
  loop.SetPicturesFolder(session::PicturesFolder(Getenv));
  if (window) {
    const ShowWatch watch(kShowLimit);
    SDL_ShowWindow(window.get());
  }
  loop.ShowWindow();
  const int status = loop.Run();
  // The game on is written before the program ends.
  keeper.Close(game);
  archive.Close(game);
  // Closed while its failure can still be told.
  if (recorder) recorder->Close();
  return status;
}

// The box for a failure outside the game's frames; stderr has the text already, and says why
// when no box can be shown.
void ApplicationErrorBox(const std::string& message) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Application Error", message.c_str(),
                               nullptr) != 0) {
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
  return driver != nullptr &&
         (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0 ||
          std::strcmp(driver, "evdev") == 0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "tamsor";
  std::string error;
  const std::optional<tamsor::session::GameOptions> options = tamsor::session::ParseGameOptions(
      std::vector<std::string>(argv + std::min(argc, 1), argv + argc), error);
  if (!options) {
    std::cerr << program << ": " << error << "\nTry '" << program << " --help' for the options."
              << std::endl;
    return 2;
  }
  if (options->help) {
    std::cout << tamsor::session::GameUsage(program);
    return 0;
  }
  if (options->watch) return tamsor::app::Watch(options->watchPath, Getenv);
  // Video alone: the sound bank brings up audio separately, so a missing sound device
  // cannot take the window down with it.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return Fail(std::string("SDL cannot be initialized: ") + SDL_GetError());
  }
  // An X error about a window that has gone (a drag source answered late) ends nothing.
  tamsor::sdl::SurviveX11Errors();
  struct sigaction onHangup {};
  onHangup.sa_handler = OnHangup;
  sigemptyset(&onHangup.sa_mask);
  sigaction(SIGHUP, &onHangup, nullptr);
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
    status = RunGame(*options);
  } catch (const std::exception& e) {
    status = Fail(e.what());
  }
  SDL_Quit();
  return status;
}
