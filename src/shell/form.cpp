// form.cpp: TForm1's start-up, the frame routine with its input, and the two mouse handlers.
#include "shell/form.h"

#include "media/dxg.h"
#include "shell/image_lists.h"

namespace tamsor {

TForm1::TForm1(const Platform& platform)
    : DXDraw1(platform.display),
      DXInput1(platform.input),
      DXWaveList1(platform.sound),
      clock_(platform.clock),
      data_(platform.data != nullptr ? *platform.data : workingData_) {
  // The lists belong to the display: it prepares them for drawing when it starts.
  DXDraw1.Attach(&DXImageList1);
  DXDraw1.Attach(&DXImageParticles);
  DXDraw1.Attach(&DXPuzzle0);
  DXDraw1.Attach(&DXPuzzle1);
}

void TForm1::FormCreate() {
  // A list that cannot be loaded ends start-up here: the timer stays off and no frame runs.
  media::LoadImageList(DXImageList1, data_.Path(kLayoutFile));
  media::LoadImageList(DXPuzzle0, data_.Path(kPuzzle0File));
  media::LoadImageList(DXPuzzle1, data_.Path(kPuzzle1File));
  media::LoadImageList(DXImageParticles, data_.Path(kParticlesFile));
  GameState& s = state_;
  s.mouseDown = false;
  timer1Enabled_ = true;
  ClearParticles(s.particles);
  s.screen = kScreenIntroFadeIn1;
  s.puzzleChoice = 0;
  s.menuRequested = false;
  s.transitionFrame = -1;
  s.introAlpha = -20;
}

void TForm1::Timer1Timer() {
  GameState& s = state_;
  // A click shorter than a frame ran its frame with the button down; its release lands now,
  // before anything the player did since.
  if (s.releaseHeldBack) {
    s.releaseHeldBack = false;
    DXDraw1MouseUp();
  }
  frameInput_ = DXInput1.TakeFrameInput();
  const media::FrameInput& in = frameInput_;
  if (in.releaseBeforePress) DXDraw1MouseUp();
  if (in.press) DXDraw1MouseDown();
  // The button went down and up again before this frame: the frame sees it down, so the click
  // counts, and the release waits until the frame is over.
  s.releaseHeldBack = in.releaseAfterPress;
  // When the platform cannot say where the cursor is, the last position stands.
  if (in.cursorKnown) {
    s.mouseX = in.cursorX;
    s.mouseY = in.cursorY;
  }
  switch (s.screen) {
    case kScreenMenu: MenuScreen(); break;
    case kScreenGame: GameScreen(); break;
    case kScreenAbout: AboutScreen(); break;
    case kScreenIntroFadeIn1:
    case kScreenIntroFadeOut1:
    case kScreenIntroFadeIn2:
    case kScreenIntroFadeOut2: IntroScreen(); break;
    default: break;
  }
  // Sparks move on every screen, whatever the sparks switch says; it only stops new ones.
  DrawParticles(s.particles, DXImageParticles, Back());
  // The shutter goes over the screen and over the sparks.
  if (s.transitionFrame > -1) Off(10);
  DXDraw1.PresentFrame();
  s.framesSinceClick = s.framesSinceClick + 1;
}

void TForm1::DXDraw1MouseDown() { state_.mouseDown = true; }

void TForm1::DXDraw1MouseUp() {
  if (state_.holding) state_.dropPending = true;
  state_.mouseDown = false;
  state_.holding = false;
}

}  // namespace tamsor
