// shell_test.cpp: start-up, the frame routine, the intro, the shutter, the menu and the about
// screen, run frame by frame on the real form.
#include <unistd.h>

#include <filesystem>
#include <tuple>

#include "game_fixture.h"
#include "media/dxg.h"
#include "media/game_error.h"

namespace tamsor::testing {
namespace {

using Shell = GameFixture;

TEST_F(Shell, FirstFrameRunsTheIntroAndCountsTheFrame) {
  EXPECT_TRUE(form.Timer1Enabled());
  EXPECT_EQ(S().screen, kScreenIntroFadeIn1);
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(S().introAlpha, -14);
  EXPECT_EQ(S().framesSinceClick, 1);
  EXPECT_EQ(display.PresentCount(), 1);
}

// The buttons reach the game only inside frames. A click shorter than a frame runs one frame
// with the button down and lets go at the start of the next; a press after it cancels that.
TEST_F(Shell, ButtonsTakeEffectInFramesAndAQuickClickCounts) {
  struct Row {
    const char* between;  // what happens before the frame: p = press, r = release
    bool downInFrame;     // mouseDown as the frame leaves it
  };
  const Row rows[] = {
      {"p", true},
      {"", true},
      {"r", false},
      {"", false},
      // A quick click: down for its frame, up in the next.
      {"pr", true},
      {"", false},
      // Released and pressed again between frames: down.
      {"p", true},
      {"rp", true},
      {"r", false},
      // A second press cancels the held-back release; only the last release waits.
      {"prp", true},
      {"", true},
      {"rprpr", true},
      {"", false},
  };
  Frame();
  int n = 0;
  for (const Row& row : rows) {
    for (const char* c = row.between; *c != 0; ++c) {
      if (*c == 'p') Press();
      if (*c == 'r') Release();
    }
    // Nothing changes between frames.
    if (n > 0) {
      EXPECT_EQ(S().mouseDown, rows[n - 1].downInFrame) << "row " << n;
    }
    Frame();
    EXPECT_EQ(S().mouseDown, row.downInFrame) << "row " << n << " '" << row.between << "'";
    ++n;
  }
}

TEST_F(Shell, EveryReleaseClearsHoldingOnEveryScreen) {
  Frame();
  S().holding = true;
  Release();
  EXPECT_TRUE(S().holding);
  Frame();
  EXPECT_FALSE(S().holding);
  // A quick click holds on for its frame and lets go at the next.
  S().holding = true;
  Press();
  Release();
  Frame();
  EXPECT_TRUE(S().holding);
  Frame();
  EXPECT_FALSE(S().holding);
}

TEST_F(Shell, CursorIsSampledUnclampedAndKeptWhenUnknown) {
  Move(-72, 900);
  Frame();
  EXPECT_EQ(S().mouseX, -72);
  EXPECT_EQ(S().mouseY, 900);
  input.LoseCursor();
  Frame();
  EXPECT_EQ(S().mouseX, -72);
  EXPECT_EQ(S().mouseY, 900);
}

// The intro's course: the phases, the alpha drawn after each checkpoint frame, and the
// transition to the menu with its two sounds. Presses and keys change nothing.
TEST_F(Shell, IntroRunsItsCourseWhateverThePlayerDoes) {
  struct Row {
    int frame;
    int screenAfter;
    int alpha;
  };
  const Row rows[] = {{1, 4, -14},    {3, 4, -2},     {4, 4, 4},     {54, 5, 304},  {55, 5, 298},
                      {114, 6, -56},  {115, 6, -50},  {174, 7, 304}, {175, 7, 298}, {244, 7, -116},
                      {245, 7, -122}, {254, 7, -176}, {255, 1, -182}};
  Move(400, 226);
  input.HoldUp(true);
  int frame = 0;
  std::vector<std::pair<int, std::string>> sounds;
  for (const Row& row : rows) {
    while (frame < row.frame) {
      if (frame % 7 == 0) Press();
      if (frame % 7 == 3) Release();
      ++frame;
      for (const std::string& c : Frame()) sounds.emplace_back(frame, c);
    }
    SCOPED_TRACE(row.frame);
    EXPECT_EQ(S().screen, row.screenAfter);
    EXPECT_EQ(S().introAlpha, row.alpha);
    EXPECT_EQ(S().transitionFrame, frame < 245 ? -1 : frame - 244);
  }
  for (; frame < 262; ++frame) {
    for (const std::string& c : Frame()) sounds.emplace_back(frame + 1, c);
  }
  using P = std::pair<int, std::string>;
  EXPECT_EQ(sounds, (std::vector<P>{P{246, Played(media::kSoundShutterClose)},
                                    P{257, Played(media::kSoundShutterOpen)}}));
}

// Frame 1 shows only the plate (alpha -14 draws nothing); at 304 the caption is drawn at full
// strength over it.
TEST_F(Shell, IntroCaptionIsDrawnWithTheAlphaOfItsFrame) {
  media::Surface plateOnly;
  plateOnly.Reset(800, 600);
  DrawAt(form.Layout(item::kIntroPlate), plateOnly, place::kIntroPlate);
  Frame();
  for (int y = 200; y < 252; y += 3) {
    for (int x = 250; x < 550; x += 7) ASSERT_EQ(Pixel(x, y), plateOnly.At(x, y)) << x << "," << y;
  }
  Frames(53);
  ASSERT_EQ(S().introAlpha, 304);
  media::Surface full = plateOnly;
  form.Layout(item::kIntroCaptions)
      .DrawImageAlpha(full, place::kIntroCaption, pattern::kGameTitle, 255);
  for (int y = 200; y < 252; y += 3) {
    for (int x = 250; x < 550; x += 7) ASSERT_EQ(Pixel(x, y), full.At(x, y)) << x << "," << y;
  }
}

// The shutter, frame by frame: transitionFrame and transitionRows after each call, its two
// sounds, and the band the tiles cover.
TEST_F(Shell, TransitionFollowsItsFrameTable) {
  S().screen = kScreenMenu;
  Move(-100, -100);
  Frame();
  S().transitionFrame = 0;
  S().transitionAction = kActionAbout;
  struct Row {
    int frameAfter, rowsAfter;
    const char* sound;
    int coveredTo;  // tiles cover y 0..coveredTo-1 and the mirror band; 300 = everything
  };
  const Row rows[] = {{1, 10, "", 50},        {2, 10, "play 3", 100}, {3, 10, "", 150},
                      {4, 10, "", 200},       {5, 10, "", 250},       {6, 10, "", 300},
                      {7, 10, "", 300},       {8, 10, "", 300},       {9, 10, "", 300},
                      {10, 10, "", 300},      {11, 10, "", 300},      {12, 9, "", 300},
                      {13, 8, "play 2", 300}, {14, 7, "", 300},       {15, 6, "", 300},
                      {16, 5, "", 300},       {17, 4, "", 300},       {18, 3, "", 250},
                      {19, 2, "", 200},       {20, 1, "", 150},       {-1, 0, "", 100}};
  const media::ImageItem& tile = form.Layout(item::kShutterTile);
  for (int n = 0; n < 21; ++n) {
    SCOPED_TRACE(n);
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(S().transitionFrame, rows[n].frameAfter);
    EXPECT_EQ(S().transitionRows, rows[n].rowsAfter);
    EXPECT_EQ(calls, rows[n].sound[0] ? std::vector<std::string>{rows[n].sound}
                                      : std::vector<std::string>{});
    EXPECT_EQ(S().screen, n < 10 ? kScreenMenu : kScreenAbout);
    for (int y = 0; y < rows[n].coveredTo; y += 7) {
      for (int x = 3; x < 800; x += 61) {
        const std::uint32_t want = tile.pixels[(y % 50) * tile.width + x % 50];
        ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
        ASSERT_EQ(Pixel(x, 599 - y), tile.pixels[((599 - y) % 50) * tile.width + x % 50]);
      }
    }
  }
  // The next frame draws no tiles and starts nothing.
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(S().transitionFrame, -1);
}

// Every bound of every menu area is strict.
TEST_F(Shell, MenuHitAreasHaveStrictBounds) {
  struct Case {
    int x, y;
    int action;  // transition action started, -1 none
    int choice;  // puzzleChoice afterwards (starting from 1 for picture 0, 0 for picture 1)
  };
  const Case cases[] = {
      {89, 550, -1, -1},  {90, 550, 0, -1},  {245, 550, 0, -1}, {246, 550, -1, -1},
      {100, 536, -1, -1}, {100, 537, 0, -1}, {100, 580, 0, -1}, {100, 581, -1, -1},
      {256, 550, -1, -1}, {257, 550, 3, -1}, {411, 550, 3, -1}, {412, 550, -1, -1},
      {420, 550, -1, -1}, {421, 550, 2, -1}, {576, 550, 2, -1}, {577, 550, -1, -1},
      {250, 550, -1, -1},  // between two buttons
      {55, 100, -1, 1},   {56, 100, -1, 0},  {305, 261, -1, 0}, {306, 100, -1, 1},
      {100, 72, -1, 1},   {100, 262, -1, 1}, {349, 300, -1, 0}, {350, 287, -1, 1},
      {599, 473, -1, 1},  {600, 300, -1, 0}, {400, 286, -1, 0}, {400, 474, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    S().screen = kScreenMenu;
    S().transitionFrame = -1;
    S().transitionRows = 0;
    // Start from the other picture, so a hit on a picture shows as a change.
    S().puzzleChoice = c.x < 330 ? 1 : 0;
    const int before = S().puzzleChoice;
    Move(c.x, c.y);
    Press();
    const std::vector<std::string> calls = Frame();
    Release();
    if (c.action < 0) {
      EXPECT_EQ(S().transitionFrame, -1);
    } else {
      EXPECT_EQ(S().transitionFrame, 1);
      EXPECT_EQ(S().transitionAction, c.action);
    }
    if (c.choice >= 0) {
      EXPECT_EQ(S().puzzleChoice, c.choice);
      EXPECT_EQ(calls, c.choice != before ? std::vector<std::string>{Played(media::kSoundClick)}
                                          : std::vector<std::string>{});
    } else {
      EXPECT_EQ(S().puzzleChoice, before);
    }
  }
}

TEST_F(Shell, MenuButtonHighlightsOnlyWithTheButtonUpAndNoTransition) {
  S().screen = kScreenMenu;
  S().transitionFrame = -1;
  // Compares the band above y 550, which the shutter's first frame leaves uncovered.
  auto highlighted = [&] {
    Frame();
    return Shows(form.Layout(item::kPlayButtonLit), place::kPlayButton.lit.x,
                 place::kPlayButton.lit.y, 0, 550 - place::kPlayButton.lit.y);
  };
  Move(500, 560);
  EXPECT_TRUE(highlighted());
  S().transitionFrame = 0;  // a transition in its first frame
  S().transitionAction = kActionAbout;
  EXPECT_FALSE(highlighted());
  EXPECT_EQ(S().transitionAction, kActionAbout);  // and the button started nothing
  S().transitionFrame = -1;
  S().transitionRows = 0;
  Press();  // held: the press starts the game instead of highlighting
  EXPECT_FALSE(highlighted());
  EXPECT_EQ(S().transitionAction, kActionNewGame);
}

TEST_F(Shell, ChoosingClicksOnceEvenUnderARunningTransition) {
  S().screen = kScreenMenu;
  S().puzzleChoice = 0;
  S().transitionFrame = 3;
  S().transitionRows = 10;
  Move(100, 100);
  Press();
  EXPECT_TRUE(Frame().empty());
  Move(400, 300);  // slide onto picture 1 with the button held
  EXPECT_EQ(Frame(), std::vector<std::string>{Played(media::kSoundClick)});
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(S().puzzleChoice, 1);
}

TEST_F(Shell, ExitButtonClosesTheFormAtTheMidpoint) {
  S().screen = kScreenMenu;
  Move(150, 550);
  Press();
  for (int i = 0; i < 10; ++i) {
    Frame();
    ASSERT_FALSE(form.Closed()) << i;
  }
  Frame();
  EXPECT_TRUE(form.Closed());
}

// A click quicker than a frame (a tap, a remote desktop, a stalled frame) works like a held one.
TEST_F(Shell, QuickClicksOnTheMenuCount) {
  S().screen = kScreenMenu;
  S().puzzleChoice = 0;
  Move(400, 300);  // picture 1
  Press();
  Release();
  EXPECT_EQ(Frame(), std::vector<std::string>{Played(media::kSoundClick)});
  EXPECT_EQ(S().puzzleChoice, 1);
  Frame();
  EXPECT_FALSE(S().mouseDown);

  Move(150, 550);  // the exit button
  Press();
  Release();
  for (int i = 0; i < 10; ++i) {
    Frame();
    ASSERT_FALSE(form.Closed()) << i;
  }
  Frame();
  EXPECT_TRUE(form.Closed());
}

TEST_F(Shell, PlayButtonStartsAGameThatIgnoresTheHeldPress) {
  S().screen = kScreenMenu;
  S().puzzleChoice = 1;
  Move(500, 550);
  Press();
  std::vector<std::string> calls = Frames(10);
  EXPECT_EQ(S().screen, kScreenMenu);
  calls = Frame();  // the midpoint
  EXPECT_EQ(S().screen, kScreenGame);
  EXPECT_FALSE(S().mouseDown);
  EXPECT_EQ(form.DXImagePuzzle, &form.DXPuzzle1);
  EXPECT_EQ(calls, std::vector<std::string>{Played(media::kSoundMusic)});
}

// The back button overlaps the exit button: a press on it held through the transition to the
// menu starts the exit as soon as the shutter has opened.
TEST_F(Shell, BackButtonHeldThroughTheTransitionLeavesTheGame) {
  S().screen = kScreenAbout;
  Move(100, 550);
  Press();
  Frame();
  EXPECT_EQ(S().transitionAction, kActionMenu);
  Frames(20);
  EXPECT_EQ(S().screen, kScreenMenu);
  EXPECT_EQ(S().transitionFrame, -1);
  Frame();
  EXPECT_EQ(S().transitionFrame, 1);
  EXPECT_EQ(S().transitionAction, kActionClose);
}

TEST_F(Shell, AboutBackButtonBounds) {
  const std::tuple<int, int, bool> cases[] = {{25, 550, false},  {26, 550, true},  {119, 550, true},
                                              {120, 550, false}, {50, 535, false}, {50, 536, true},
                                              {50, 569, true},   {50, 570, false}};
  for (const auto& [x, y, hit] : cases) {
    S().screen = kScreenAbout;
    S().transitionFrame = -1;
    S().transitionRows = 0;
    Move(x, y);
    Press();
    Frame();
    Release();
    EXPECT_EQ(S().transitionFrame, hit ? 1 : -1) << x << "," << y;
  }
}

// Start-up in a folder of its own with a data/ folder the test fills: the working directory
// is back where it was, and the folder gone, however the test ends.
class StartUp : public ::testing::Test {
 protected:
  StartUp()
      : home_(std::filesystem::current_path()),
        dir_(std::filesystem::temp_directory_path() /
             ("tamsor-startup-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        form(Platform{display, sound, input, clock}) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
  }
  ~StartUp() override {
    std::error_code ignored;
    std::filesystem::current_path(home_, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path Data(const char* name) const { return dir_ / "data" / name; }
  // FormCreate run from the folder; the working directory is restored before this returns or
  // throws.
  void CreateInFolder() {
    std::filesystem::current_path(dir_);
    struct Restore {
      const std::filesystem::path& home;
      ~Restore() {
        std::error_code ignored;
        std::filesystem::current_path(home, ignored);
      }
    } restore{home_};
    form.FormCreate();
  }

  const std::filesystem::path home_;
  const std::filesystem::path dir_;
  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  TForm1 form;
};

// Without data/layout.dxg start-up stops at the first load: the message names the full path,
// the timer stays off, the other lists are not read.
TEST_F(StartUp, MissingLayoutFileStopsStartUp) {
  std::string message;
  try {
    CreateInFolder();
  } catch (const media::GameError& e) {
    message = e.what();
  }
  EXPECT_EQ(message.rfind("Cannot open file \"", 0), 0u) << message;
  EXPECT_NE(message.find(Data(kLayoutFile).string()), std::string::npos) << message;
  EXPECT_FALSE(form.Timer1Enabled());
  EXPECT_EQ(form.State().screen, kScreenNone);
}

// A layout file that lacks an item the intro draws: every frame fails at that draw with the
// list-index error and the next frame runs all the same; nothing crashes.
TEST_F(StartUp, ShortLayoutFileFailsFramesNotTheGame) {
  media::ImageList layout;
  media::LoadImageList(layout, std::string("./data/") + kLayoutFile);
  std::vector<media::ImageItem> items = layout.Items();
  items.resize(item::kIntroPlate);  // the intro's plate, the last item, is missing
  media::WriteDxgFile(Data(kLayoutFile).string(), items);
  for (const char* name : {kPuzzle0File, kPuzzle1File, kParticlesFile}) {
    std::filesystem::copy_file(std::filesystem::path("data") / name, Data(name));
  }
  CreateInFolder();
  display.Start();
  for (int frame = 1; frame <= 3; ++frame) {
    try {
      form.Timer1Timer();
      ADD_FAILURE() << "frame " << frame << " did not fail";
    } catch (const media::GameError& e) {
      EXPECT_STREQ(e.what(), "List index out of bounds (30)");
    }
    // The frame ended at the failing draw: its first step was done, the rest skipped.
    EXPECT_EQ(form.State().introAlpha, -20 + 6 * frame);
    EXPECT_EQ(form.State().framesSinceClick, 0);
  }
}

}  // namespace
}  // namespace tamsor::testing
