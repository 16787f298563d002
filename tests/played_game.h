// played_game.h: a started game on the headless platform played as a player plays it, for the
// tests of what outlives a run (the kept game, the recorded games): the intro watched, the
// menu's play button, a piece from the tray placed by the placing aid.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "media/game_error.h"
#include "media/headless/headless.h"
#include "shell/running_game.h"
#include "shell/screen_places.h"

namespace tamsor::testing {

// A folder of the test's own, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("tamsor-" + name + "-XXXXXX")).string();
    path_ = mkdtemp(pattern.data());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The boxes the game would show.
struct Boxes : media::ErrorReporter {
  void ShowError(const std::string& boxText) override { shown.push_back(boxText); }
  std::vector<std::string> shown;
};

// The player's moves on `game` through `input`; `frame` runs one frame of it and tells whoever
// follows the game after it.
class Player {
 public:
  Player(RunningGame& game, headless::ScriptedInput& input, std::function<void()> frame)
      : game_(game), input_(input), frame_(std::move(frame)) {}

  void Frames(int n) {
    for (int i = 0; i < n; ++i) frame_();
  }
  void Click(int x, int y) {
    input_.MoveTo(x, y);
    input_.Press();
    Frames(2);
    input_.Release();
    input_.MoveTo(300, 300);
    Frames(2);
  }
  // From the start through the intro to the menu, the pointer off the window.
  void ToTheMenu() {
    input_.MoveTo(-10, -10);
    Frames(300);
    ASSERT_EQ(game_.State().screen, kScreenMenu);
  }
  // The menu's play button, into the game screen.
  void Play() {
    Click(500, 558);
    Frames(30);
    ASSERT_EQ(game_.State().screen, kScreenGame);
    ASSERT_TRUE(GameOn(game_.State()));
  }
  // The topmost piece in sight in the tray (once the tray has settled) dragged to the board,
  // placed by the placing aid, armed through its toolbar button: everything the game does
  // comes from its input, as a recording must give it back. Returns after the frame that
  // placed it.
  void PlaceAPiece() {
    GameState& s = game_.State();
    auto gliding = [&s] {
      for (const TPiece& p : s.pieces) {
        if (p.state == kInTray && p.y != p.targetY) return true;
      }
      return false;
    };
    for (int i = 0; i < 200 && gliding(); ++i) frame_();
    if (!s.autoPlace) Click(84, 18);
    ASSERT_TRUE(s.autoPlace);
    const TPiece* pick = nullptr;
    for (const TPiece& p : s.pieces) {
      const int y = p.y - s.trayOffset;
      const bool free = place::kTrayWindowTop < y && y < place::kTrayWindowBottom &&
                        !place::kUpArrowArea.Contains(p.x, y) &&
                        !place::kDownArrowArea.Contains(p.x, y);
      if (p.state == kInTray && free && (pick == nullptr || p.y < pick->y)) pick = &p;
    }
    ASSERT_NE(pick, nullptr);
    const int left = s.piecesLeft;
    input_.MoveTo(pick->x, pick->y - s.trayOffset);
    input_.Press();
    Frames(2);
    ASSERT_EQ(pick->state, kHeld);
    input_.MoveTo(300, 300);
    input_.Release();
    frame_();
    ASSERT_EQ(s.piecesLeft, left - 1);
  }

 private:
  RunningGame& game_;
  headless::ScriptedInput& input_;
  std::function<void()> frame_;
};

}  // namespace tamsor::testing
