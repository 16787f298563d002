// form.h: TForm1, the game's one form: start-up, the frame routine, the mouse handlers and
// every screen. The form reaches its platform only through the interfaces in media/ (a
// Platform); whoever drives it calls FormCreate once and Timer1Timer for every frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "media/data_files.h"
#include "media/display.h"
#include "media/image.h"
#include "media/input.h"
#include "media/sound.h"
#include "shell/game_state.h"
#include "shell/snapshot.h"

namespace tamsor {

struct ListNeeds;

// The platform services a form is built on; all of them outlive the form.
struct Platform {
  media::Display& display;
  media::SoundBank& sound;
  media::Input& input;
  media::Clock& clock;
  // Where the image lists are found; ./data of the working directory when not given.
  const media::DataFiles* data = nullptr;
};

class TForm1 {
 public:
  explicit TForm1(const Platform& platform);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Loads the four image lists (where the platform's data files say) and sets the starting
  // state. A list of the player's that does not load, or is not of its kind, is skipped for
  // the game's own and said in DataNotices. Throws GameError when the game's own list cannot
  // be loaded; the timer then stays off and no frame ever runs.
  void FormCreate();
  // What FormCreate skipped and why, one text per file, for the player to be told once.
  const std::vector<std::string>& DataNotices() const { return dataNotices_; }
  // One frame: takes the input gathered since the last one, then runs the current screen.
  // Throws GameError when a step fails; that frame ends there.
  void Timer1Timer();
  // What a press and a release of a game button do; the frame routine applies them from its
  // input record, so they only ever run inside a frame.
  void DXDraw1MouseDown();
  void DXDraw1MouseUp();

  // The frame timer: enabled by FormCreate, never disabled.
  bool Timer1Enabled() const { return timer1Enabled_; }
  // Set when the main form has been closed (the exit button's transition); the program ends
  // once the frame that closed it completes.
  bool Closed() const { return closed_; }
  void Close() { closed_ = true; }

  GameState& State() { return state_; }
  const GameState& State() const { return state_; }

  // The fingerprint of the four lists as they are now (shell/snapshot.h), worked out when first
  // asked for after the start or after ListsReplaced.
  const ListsFingerprint& Fingerprint() const;
  // Whoever replaces a list's content while the game runs (a picture dropped on the menu) says
  // so here, so that snapshots carry the new fingerprint.
  void ListsReplaced() { fingerprint_.reset(); }
  // The player's system asks for less motion: every new game from now on starts with the
  // toolbar's sparks and rocking switched off (the switches still turn them on). A game
  // already on keeps its switches.
  void ReduceMotion(bool reduced) { reducedMotion_ = reduced; }
  bool MotionReduced() const { return reducedMotion_; }

  // The components.
  media::Display& DXDraw1;
  media::ImageList DXImageList1;
  media::ImageList* DXImagePuzzle = nullptr;
  media::Input& DXInput1;
  media::ImageList DXImageParticles;
  media::ImageList DXPuzzle0;
  media::ImageList DXPuzzle1;
  media::SoundBank& DXWaveList1;

  // Methods of the form, public so tests can drive single steps.
  void Off(int count);
  void initGame();
  void Keyboard();
  void Scroller();
  void DrawPuzzle();
  void Buttons();

  // The screens, one frame each.
  void IntroScreen();
  void MenuScreen();
  void AboutScreen();
  void GameScreen();

  // The piece table's routines: a new grid of pieces, then the deal into tray slots.
  void BuildPuzzle(int cols, int rows, int left, int top);
  void ShufflePieces();

  // Layout images as the screens use them.
  const media::ImageItem& Layout(int index) const { return DXImageList1.Item(index); }
  media::Surface& Back() { return DXDraw1.BackSurface(); }
  // The scroll keys as this frame sees them: held, and the window in front.
  bool ScrollUpHeld() const { return frameInput_.focused && frameInput_.scrollUp; }
  bool ScrollDownHeld() const { return frameInput_.focused && frameInput_.scrollDown; }
  // The current picture's list; the game screen only runs after a new game has chosen it.
  const media::ImageList& Puzzle() const {
    return DXImagePuzzle != nullptr ? *DXImagePuzzle : DXPuzzle0;
  }

 private:
  void LoadList(media::ImageList& list, const ListNeeds& needs);
  void PickUpTest(int index);
  void HeldPass();

  GameState state_;
  // This frame's input, taken at its start.
  media::FrameInput frameInput_;
  media::Clock& clock_;
  const media::WorkingDataFolder workingData_;
  const media::DataFiles& data_;
  std::vector<std::string> dataNotices_;
  bool timer1Enabled_ = false;
  bool closed_ = false;
  bool reducedMotion_ = false;
  mutable std::optional<ListsFingerprint> fingerprint_;
};

}  // namespace tamsor
