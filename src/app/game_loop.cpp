// game_loop.cpp: the message loop: window events, mouse buttons gathered for the next frame.
#include "app/game_loop.h"

#include <SDL.h>

#include <ctime>
#include <iostream>

#include "app/drop_file.h"
#include "app/game_archive.h"
#include "app/game_keeper.h"
#include "media/game_error.h"
#include "media/sdl/sdl_display.h"
#include "media/sdl/sdl_input.h"
#include "media/sdl/sdl_sound.h"
#include "session/recorder.h"
#include "session/screenshot.h"
#include "shell/running_game.h"

namespace tamsor::app {

namespace {

bool IsGameButton(Uint8 button) {
  return button == SDL_BUTTON_LEFT || button == SDL_BUTTON_RIGHT || button == SDL_BUTTON_MIDDLE;
}

bool IsFullScreenKey(const SDL_KeyboardEvent& key) {
  if (key.repeat != 0) return false;
  const SDL_Keycode sym = key.keysym.sym;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  return sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER));
}

// While no frame runs the loop only waits for the window's events (a repaint, the close).
constexpr int kIdleWaitMs = 100;

}  // namespace

GameLoop::GameLoop(RunningGame& game, SDL_Window* window, SdlDisplay& display, SdlInput& input,
                   SdlSoundBank& sound, media::ErrorBoxes& errors)
    : game_(game),
      window_(window),
      display_(display),
      input_(input),
      sound_(sound),
      errors_(errors) {
  // In full screen the cursor is read through the picture's place on the screen.
  input_.MapCursorWith(&display_);
}

void GameLoop::ShowWindow() {
  if (window_ != nullptr) SDL_ShowWindow(window_);
  const std::string failure = display_.Start();
  if (!failure.empty()) {
    std::cerr << "SDL: " << display_.Reason() << std::endl;
    errors_.Report(failure);
  }
}

bool GameLoop::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: return false;
    case SDL_MOUSEBUTTONDOWN:
      if (!IsGameButton(event.button.button)) break;
      // The left button keeps the pointer until it is released, so a drag that ends outside
      // the window still ends.
      if (event.button.button == SDL_BUTTON_LEFT) SDL_CaptureMouse(SDL_TRUE);
      input_.ButtonDown();
      break;
    case SDL_MOUSEBUTTONUP:
      if (!IsGameButton(event.button.button)) break;
      if (event.button.button == SDL_BUTTON_LEFT) SDL_CaptureMouse(SDL_FALSE);
      input_.ButtonUp();
      break;
    case SDL_KEYDOWN:
      // F12: a picture of the game for the player, outside the game's own input.
      if (event.key.keysym.sym == SDLK_F12 && event.key.repeat == 0) SaveScreenshot();
      // Window keys, not the game's: F11 or Alt+Enter switch full screen.
      if (IsFullScreenKey(event.key)) display_.ToggleFullScreen();
      break;
    case SDL_WINDOWEVENT:
      if (window_ == nullptr || event.window.windowID != SDL_GetWindowID(window_)) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return false;
        case SDL_WINDOWEVENT_FOCUS_GAINED: sound_.SetMuted(false); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Out of the foreground the game is not heard; its keys are off as well (the
          // input reads the keyboard focus at every frame).
          sound_.SetMuted(true);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          display_.Resize(event.window.data1, event.window.data2);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          // Uncovered or back from minimised: nothing keeps the window's pixels, so the whole
          // picture goes up again now, also when no frame runs and when nothing in it changed.
          display_.Repaint();
          break;
        default: break;
      }
      break;
    case SDL_DROPFILE: HandleDropFile(event, game_.Form(), input_, errors_); break;
    case SDL_RENDER_TARGETS_RESET: display_.Restore(false); break;
    case SDL_RENDER_DEVICE_RESET: display_.Restore(true); break;
    default: break;
  }
  return true;
}

void GameLoop::Tick() {
  game_.RunFrame();
  if (recorder_ != nullptr) recorder_->FrameDone();
  if (keeper_ != nullptr) keeper_->AfterFrame(game_, GameKeeper::Clock::now());
  if (archive_ != nullptr) archive_->AfterFrame(game_);
}

void GameLoop::SaveScreenshot() {
  // The picture of the last finished frame; a recording marks it after that frame.
  try {
    const std::string name =
        session::SaveScreenshot(display_.BackSurface(), picturesFolder_, std::time(nullptr));
    std::cerr << "Saved " << picturesFolder_ << "/" << name << std::endl;
    if (recorder_ != nullptr) recorder_->Shot(name);
  } catch (const media::GameError& e) {
    errors_.ReportAction(e.what());
  }
}

int GameLoop::Run() {
  SDL_Event event;
  for (;;) {
    bool more = true;
    if (!game_.Running() && SDL_WaitEventTimeout(&event, kIdleWaitMs) != 0) {
      more = HandleEvent(event);
    }
    while (more && SDL_PollEvent(&event) != 0) more = HandleEvent(event);
    if (!more || (hangup_ != nullptr && *hangup_ != 0)) return 0;
    if (game_.Running()) {
      Tick();
      // The exit button's transition closed the form: that frame has completed.
      if (game_.Closed()) return 0;
    }
  }
}

}  // namespace tamsor::app
