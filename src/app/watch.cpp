// watch.cpp: the window's loop while a recording is watched.
#include "app/watch.h"

#include <SDL.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/game_archive.h"
#include "app/watch_player.h"
#include "media/error_boxes.h"
#include "media/game_error.h"
#include "media/sdl/sdl_data.h"
#include "media/sdl/sdl_display.h"
#include "media/sdl/sdl_errors.h"
#include "media/sdl/sdl_sound.h"
#include "media/sdl/sdl_x11_errors.h"
#include "shell/running_game.h"

namespace tamsor::app {

namespace {

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

constexpr int kSpeedCount = static_cast<int>(std::size(kWatchSpeeds));
// While nothing runs (paused, or the recording over) the loop only waits for events.
constexpr int kIdleWaitMs = 100;
// While it plays, the title's frame count is brought up to date every this many shown frames.
constexpr std::uint64_t kTitleEvery = 10;

class Watcher {
 public:
  Watcher(RecordingPlayer& player, std::string name) : player_(player), name_(std::move(name)) {}

  int Run();

 private:
  // Returns false when the event ends the watching.
  bool HandleEvent(const SDL_Event& event);
  void ShowFrames();
  void UpdateSound();
  void UpdateTitle();

  RecordingPlayer& player_;
  std::string name_;
  SDL_Window* window_ = nullptr;
  sdl::SdlDisplay* display_ = nullptr;
  sdl::SdlSoundBank* sound_ = nullptr;
  RunningGame* game_ = nullptr;
  int speed_ = 0;  // index into kWatchSpeeds
  bool paused_ = false;
  bool ended_ = false;
  bool focused_ = true;
  std::uint64_t shown_ = 0;
  std::string title_;
};

int Watcher::Run() {
  const std::unique_ptr<SDL_Window, WindowDeleter> window(sdl::CreateGameWindow());
  if (!window) {
    std::cerr << "SDL: " << SDL_GetError() << std::endl;
    return 1;
  }
  window_ = window.get();
  media::ErrorBoxes errors(sdl::SdlMessageBox(window_), std::cerr);
  sdl::SdlSoundBank sound;
  sdl::SdlDisplay display(window_);
  display_ = &display;
  sound_ = &sound;
  const media::DataSearch data = sdl::GameDataSearch();
  RunningGame game(Platform{display, sound, player_.Input(), player_.Clock(), &data}, errors);
  game_ = &game;
  // A list that does not load is told by the game's own box; nothing can be shown then.
  if (!game.Start()) return 1;
  try {
    player_.Begin(game);
  } catch (const media::GameError& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  SDL_ShowWindow(window_);
  const std::string failure = display.Start();
  if (!failure.empty()) {
    std::cerr << "SDL: " << display.Reason() << std::endl;
    errors.Report(failure);
  }
  UpdateSound();
  UpdateTitle();
  SDL_Event event;
  for (;;) {
    const bool idle = paused_ || ended_;
    bool more = true;
    if (idle && SDL_WaitEventTimeout(&event, kIdleWaitMs) != 0) more = HandleEvent(event);
    while (more && SDL_PollEvent(&event) != 0) more = HandleEvent(event);
    if (!more) return 0;
    if (!paused_ && !ended_) {
      try {
        ShowFrames();
      } catch (const media::GameError& e) {
        std::cerr << e.what() << std::endl;
        return 1;
      }
    }
    if (game.Closed()) ended_ = true;
  }
}

void Watcher::ShowFrames() {
  const int count = kWatchSpeeds[speed_];
  for (int i = 0; i < count; ++i) {
    // Only the last of the frames run for one shown is presented (and paced).
    display_->HoldPresents(i + 1 < count);
    if (!player_.Next(*game_)) {
      ended_ = true;
      break;
    }
  }
  display_->HoldPresents(false);
  ++shown_;
  if (ended_) {
    // The last frame may have been one held back: it stays on the screen.
    display_->Repaint();
    UpdateSound();
    UpdateTitle();
  } else if (shown_ % kTitleEvery == 0) {
    UpdateTitle();
  }
}

bool Watcher::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: return false;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_ESCAPE) return false;
      if (key == SDLK_SPACE && event.key.repeat == 0) paused_ = !paused_;
      if (key == SDLK_PLUS || key == SDLK_KP_PLUS || key == SDLK_EQUALS) {
        if (speed_ + 1 < kSpeedCount) ++speed_;
      }
      if (key == SDLK_MINUS || key == SDLK_KP_MINUS) {
        if (speed_ > 0) --speed_;
      }
      UpdateSound();
      UpdateTitle();
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.windowID != SDL_GetWindowID(window_)) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return false;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A new back surface is black: the paused picture is drawn again by the next frame
          // only, so a resized window shows black until then.
          display_->Resize(event.window.data1, event.window.data2);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED: display_->Repaint(); break;
        default: break;
      }
      UpdateSound();
      break;
    case SDL_RENDER_TARGETS_RESET: display_->Restore(false); break;
    case SDL_RENDER_DEVICE_RESET: display_->Restore(true); break;
    default: break;
  }
  return true;
}

void Watcher::UpdateSound() {
  // Sounds belong to the game played at its own pace: faster, paused or over, it is silent.
  sound_->SetMuted(!focused_ || paused_ || ended_ || kWatchSpeeds[speed_] != 1);
}

void Watcher::UpdateTitle() {
  std::string title = std::string(media::kGameTitle) + ": watching " + name_ + ", frame " +
                      std::to_string(player_.FramesRun()) + " of " +
                      std::to_string(player_.TotalFrames()) + " (" +
                      std::to_string(kWatchSpeeds[speed_]) + "x";
  if (ended_) {
    title += ", ended";
  } else if (paused_) {
    title += ", paused";
  }
  title += ")";
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace

int Watch(const std::string& file, const char* (*getenv)(const char*)) {
  std::string path = file;
  if (path.empty()) {
    const std::string folder = ArchiveFolder(getenv);
    path = LastFinishedRecording(folder);
    if (path.empty()) {
      std::cerr << "No finished game to watch in "
                << (folder.empty() ? std::string("the state folder (no HOME)") : folder) << "."
                << std::endl;
      return 1;
    }
  }
  std::optional<RecordingPlayer> player;
  try {
    player.emplace(path);
  } catch (const media::GameError& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::cerr << "SDL cannot be initialized: " << SDL_GetError() << std::endl;
    return 1;
  }
  sdl::SurviveX11Errors();
  int status = 1;
  try {
    Watcher watcher(*player, std::filesystem::path(path).filename().string());
    status = watcher.Run();
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
  }
  SDL_Quit();
  return status;
}

}  // namespace tamsor::app
