// form.cpp: TForm1's start-up, the frame routine with its input, and the two mouse handlers.
#include "shell/form.h"

#include <string>
#include <utility>
#include <vector>

#include "media/dxg.h"
#include "media/game_error.h"
#include "shell/image_lists.h"
#include "shell/list_needs.h"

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

namespace {

// Why `items` cannot stand in for the list `needs` describes; "" when they can.
std::string MissingFromList(const std::vector<media::ImageItem>& items, const ListNeeds& needs) {
  if (static_cast<int>(items.size()) != needs.items) {
    return "it holds " + std::to_string(items.size()) + " pictures where " + needs.kind + " has " +
           std::to_string(needs.items);
  }
  for (const PatternNeed& need : needs.patterns) {
    if (need.patterns == 0) continue;
    const media::ImageItem& item = items[static_cast<std::size_t>(need.item)];
    if (item.PatternCount() < need.patterns) {
      return "its picture " + std::to_string(need.item) + " has " +
             std::to_string(item.PatternCount()) + " parts where " + needs.kind + " has " +
             std::to_string(need.patterns);
    }
    if (need.size != 0 && (item.PatternWidth() != need.size || item.PatternHeight() != need.size)) {
      return "the parts of its picture " + std::to_string(need.item) + " are " +
             std::to_string(item.PatternWidth()) + " x " + std::to_string(item.PatternHeight()) +
             " pixels where " + needs.kind + " has " + std::to_string(need.size) + " x " +
             std::to_string(need.size);
    }
  }
  return "";
}

// A message as a sentence that another can follow.
std::string Sentence(const std::string& message) {
  return !message.empty() && message.back() == '.' ? message : message + ".";
}

}  // namespace

void TForm1::LoadList(media::ImageList& list, const ListNeeds& needs) {
  const std::vector<std::string> files = data_.Candidates(needs.file);
  std::vector<std::string> skipped;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool last = i + 1 == files.size();
    try {
      std::vector<media::ImageItem> items = media::ReadImageListFile(files[i]);
      if (!last) {
        const std::string missing = MissingFromList(items, needs);
        if (!missing.empty()) {
          throw media::GameError("\"" + files[i] + "\" is not " + needs.kind + ": " + missing);
        }
      }
      for (const std::string& why : skipped) {
        dataNotices_.push_back(Sentence(why) + " The game uses \"" + files[i] + "\" instead.");
      }
      list.Items() = std::move(items);
      // A list attached to a running display is prepared at once; otherwise when it starts.
      list.Prepare(list.Prepared());
      return;
    } catch (const media::GameError& e) {
      // The game's own list failing ends start-up; the player's is skipped for the next one.
      if (last) {
        for (const std::string& why : skipped) dataNotices_.push_back(Sentence(why));
        throw;
      }
      skipped.emplace_back(e.what());
    }
  }
}

const ListsFingerprint& TForm1::Fingerprint() const {
  if (!fingerprint_) fingerprint_ = ComputeListsFingerprint(*this);
  return *fingerprint_;
}

void TForm1::FormCreate() {
  ListsReplaced();
  // A list that cannot be loaded ends start-up here: the timer stays off and no frame runs.
  LoadList(DXImageList1, kLayoutNeeds);
  LoadList(DXPuzzle0, kPuzzle0Needs);
  LoadList(DXPuzzle1, kPuzzle1Needs);
  LoadList(DXImageParticles, kParticlesNeeds);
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
