// running_game_test.cpp: the one frame driver: every failure of a start or a frame reaches the
// ErrorReporter as its box text, whatever exception carried it, and the game runs on; the
// simulator and the desktop report such a frame alike.
#include "shell/running_game.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/error_boxes.h"
#include "media/game_error.h"
#include "media/headless/headless.h"
#include "media/shown_picture.h"
#include "media/sound.h"
#include "shell/screen_places.h"
#include "sim/simulator.h"

namespace tamsor::testing {
namespace {

// Plays nothing; throws what it is told to at the next sound call.
class ThrowingSoundBank : public media::SoundBank {
 public:
  enum class Throw { kNothing, kGameError, kRuntimeError, kBadAlloc };
  void PlaySound(int) override { Raise(); }
  void StopSound(int) override { Raise(); }
  Throw next = Throw::kNothing;

 private:
  void Raise() {
    const Throw t = next;
    next = Throw::kNothing;
    switch (t) {
      case Throw::kNothing: return;
      case Throw::kGameError: throw media::GameError("List index out of bounds (3)");
      case Throw::kRuntimeError: throw std::runtime_error("a library gave up");
      case Throw::kBadAlloc: throw std::bad_alloc();
    }
  }
};

struct Boxes : media::ErrorReporter {
  void ShowError(const std::string& boxText) override { shown.push_back(boxText); }
  std::vector<std::string> shown;
};

struct Machine {
  headless::HeadlessDisplay display;
  ThrowingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  Boxes boxes;
  RunningGame game{Platform{display, sound, input, clock}, boxes};
};

// The same form run straight, its draws done as they are called (as the tests' fixture runs it).
struct StraightMachine {
  headless::HeadlessDisplay display;
  ThrowingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  TForm1 form{Platform{display, sound, input, clock}};
};

// Keeps the picture each present shows.
class KeepingDisplay : public headless::HeadlessDisplay {
 public:
  media::PixelVector shown;

 protected:
  void Present() override {
    HeadlessDisplay::Present();
    shown = BackSurface().pixels;
  }
};

// The intro's first sound comes in frame 246 (the transition's closing click).
constexpr int kFirstSoundFrame = 246;

TEST(RunningGame, AFrameFailureOfAnyKindIsReportedAndTheGameRunsOn) {
  struct Case {
    ThrowingSoundBank::Throw what;
    const char* box;
  };
  const Case cases[] = {
      {ThrowingSoundBank::Throw::kGameError, "List index out of bounds (3)"},
      {ThrowingSoundBank::Throw::kRuntimeError, "a library gave up."},
      {ThrowingSoundBank::Throw::kBadAlloc, "std::bad_alloc."},
  };
  for (const Case& c : cases) {
    Machine m;
    ASSERT_TRUE(m.game.Start());
    m.display.Start();
    m.input.MoveTo(-10, -10);
    for (int i = 1; i < kFirstSoundFrame; ++i) m.game.RunFrame();
    ASSERT_TRUE(m.boxes.shown.empty());
    m.sound.next = c.what;
    m.game.RunFrame();
    ASSERT_EQ(m.boxes.shown, std::vector<std::string>{c.box}) << c.box;
    EXPECT_EQ(m.game.Frames(), static_cast<std::uint64_t>(kFirstSoundFrame));
    // The next frame runs whole: the intro goes on to the menu.
    EXPECT_TRUE(m.game.Running());
    for (int i = 0; i < 20; ++i) m.game.RunFrame();
    EXPECT_EQ(m.game.State().screen, kScreenMenu) << c.box;
    EXPECT_EQ(m.boxes.shown.size(), 1u);
  }
}

// On the menu with the pointer away every frame asks for the draws of the one before: the
// frames keep the surface's picture, and a shown picture takes nothing from them without looking.
// The pointer on a button changes the picture and taking it away changes it back.
TEST(RunningGame, AStillMenuKeepsItsPicture) {
  Machine m;
  ASSERT_TRUE(m.game.Start());
  m.display.Start();
  m.input.MoveTo(-10, -10);
  for (int i = 0; i < 300; ++i) m.game.RunFrame();
  ASSERT_EQ(m.game.State().screen, kScreenMenu);
  media::Surface& back = m.display.BackSurface();
  media::ShownPicture shown;
  shown.Take(back);
  const std::uint64_t still = back.picture;
  const media::PixelVector menu = back.pixels;
  ASSERT_NE(still, 0u);
  for (int i = 0; i < 60; ++i) {
    m.game.RunFrame();
    ASSERT_EQ(back.picture, still) << "frame " << i;
    ASSERT_TRUE(shown.Take(back).empty()) << "frame " << i;
  }
  m.input.MoveTo(place::kPlayButton.area.left + 20, place::kPlayButton.area.top + 20);
  m.game.RunFrame();
  EXPECT_NE(back.picture, still);
  EXPECT_FALSE(back.pixels == menu);
  EXPECT_FALSE(shown.Take(back).empty());
  m.input.MoveTo(-10, -10);
  m.game.RunFrame();
  EXPECT_TRUE(back.pixels == menu);
  m.game.RunFrame();
  const std::uint64_t again = back.picture;
  m.game.RunFrame();
  EXPECT_EQ(back.picture, again);
}

// Each frame presents its own whole picture, its held draws done before it is shown: through
// the intro (every frame new), onto the menu and over a button.
TEST(RunningGame, EveryFrameShowsItsOwnPicture) {
  KeepingDisplay display;
  ThrowingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  Boxes boxes;
  RunningGame game{Platform{display, sound, input, clock}, boxes};
  ASSERT_TRUE(game.Start());
  display.Start();
  input.MoveTo(-10, -10);
  for (int i = 0; i < 330; ++i) {
    if (i == 310) input.MoveTo(place::kPlayButton.area.left + 20, place::kPlayButton.area.top + 20);
    if (i == 320) input.MoveTo(-10, -10);
    game.RunFrame();
    ASSERT_EQ(display.PresentCount(), i + 1);
    ASSERT_TRUE(display.shown == display.BackSurface().pixels) << "frame " << i + 1;
  }
}

// A frame that fails part-way leaves on the surface what it drew up to its failing step, as a
// form drawing each call at once does: here the menu's click on the other picture fails after
// the background, the panels and the thumbnails, before the bar and the captions.
TEST(RunningGame, AFailingFrameLeavesWhatItDrewBeforeFailing) {
  Machine m;
  ASSERT_TRUE(m.game.Start());
  m.display.Start();
  StraightMachine straight;
  straight.form.FormCreate();
  straight.display.Start();
  for (headless::ScriptedInput* input : {&m.input, &straight.input}) input->MoveTo(-10, -10);
  for (int i = 0; i < 300; ++i) {
    m.game.RunFrame();
    straight.form.Timer1Timer();
  }
  ASSERT_EQ(m.game.State().screen, kScreenMenu);
  const media::PixelVector menu = m.display.BackSurface().pixels;
  for (headless::ScriptedInput* input : {&m.input, &straight.input}) {
    input->MoveTo(place::kPicture1Area.left + 50, place::kPicture1Area.top + 50);
    input->Press();
  }
  m.sound.next = straight.sound.next = ThrowingSoundBank::Throw::kGameError;
  m.game.RunFrame();
  ASSERT_EQ(m.boxes.shown.size(), 1u);
  EXPECT_ANY_THROW(straight.form.Timer1Timer());
  EXPECT_TRUE(m.display.BackSurface().pixels == straight.display.BackSurface().pixels);
  EXPECT_FALSE(m.display.BackSurface().pixels == menu);
}

TEST(RunningGame, AStartThatFailsIsReportedAndNeverRuns) {
  Machine m;
  const media::DataSearch nowhere("/nonexistent-tamsor-data", "", "");
  RunningGame game(Platform{m.display, m.sound, m.input, m.clock, &nowhere}, m.boxes);
  EXPECT_FALSE(game.Start());
  EXPECT_FALSE(game.Running());
  EXPECT_EQ(m.boxes.shown.size(), 1u);
}

// The simulator reports a frame's error as the desktop writes it to stderr: the text once, then
// a count for one that repeats (it once kept its own filter, and a std::exception ended it).
TEST(RunningGame, TheSimulatorReportsARepeatingFrameErrorAsTheGameDoes) {
  std::ostringstream out;
  std::ostringstream err;
  sim::Simulator sim(out, err);
  // The about screen with its layout list emptied: every frame fails at its first draw.
  sim.Form().DXImageList1.Items().clear();
  sim.Form().State().screen = kScreenAbout;
  std::istringstream script("frames 602\n");
  EXPECT_EQ(sim.Run(script), 0);
  std::ostringstream expected;
  media::ErrorBoxes desktop(nullptr, expected);
  for (int i = 0; i < 602; ++i) desktop.Report("List index out of bounds (0)");
  EXPECT_EQ(err.str(), expected.str());
  EXPECT_NE(err.str().find("[repeated 600 times]"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace tamsor::testing
