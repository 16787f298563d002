// web_platform_test.cpp: the page's frame pacing, pointer mapping, keys and focus, and when it
// keeps the unfinished game, checked
// natively (the same sources the page compiles).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "media/web/frame_ticker.h"
#include "media/web/page_keeper.h"
#include "media/web/web_input.h"

namespace tamsor::web {
namespace {

// Animation-frame callbacks every `periodMicros`, with `jitterMicros` of alternating error
// (browsers stamp callbacks close to, not exactly on, the display's refresh).
struct Display {
  const char* name;
  double periodMicros;
  std::int64_t jitterMicros;
};

TEST(FrameTicker, SixtyFramesASecondAtAnyRefresh) {
  const Display displays[] = {
      {"60 Hz", 1e6 / 60, 0},     {"60 Hz, jittery", 1e6 / 60, 700}, {"59.94 Hz", 1e6 / 59.94, 300},
      {"75 Hz", 1e6 / 75, 300},   {"120 Hz", 1e6 / 120, 400},        {"144 Hz", 1e6 / 144, 400},
      {"240 Hz", 1e6 / 240, 200}, {"30 Hz", 1e6 / 30, 500},
  };
  for (const Display& d : displays) {
    FrameTicker ticker;
    const int callbacks = static_cast<int>(10e6 / d.periodMicros);
    std::int64_t frames = 0;
    int most = 0;
    int idle = 0;
    for (int i = 0; i < callbacks; ++i) {
      const std::int64_t jitter = i % 2 == 0 ? d.jitterMicros : -d.jitterMicros;
      const int due =
          ticker.FramesDue(1'000'000 + static_cast<std::int64_t>(i * d.periodMicros) + jitter);
      frames += due;
      most = std::max(most, due);
      idle += due == 0 ? 1 : 0;
    }
    const double seconds = callbacks * d.periodMicros / 1e6;
    EXPECT_NEAR(frames, seconds * 60, 2) << d.name;
    if (d.periodMicros <= 1e6 / 60 + 1) {
      // At 60 Hz and faster: never two frames in one callback, so nothing runs doubled.
      EXPECT_EQ(most, 1) << d.name;
    } else {
      EXPECT_LE(most, 3) << d.name;
    }
    // A 60 Hz display runs a frame at every callback, jitter or not.
    if (d.periodMicros == 1e6 / 60) {
      EXPECT_EQ(idle, 0) << d.name;
    }
  }
}

TEST(FrameTicker, StallsCatchUpBoundedAndLongGapsStartANewTimeline) {
  struct Case {
    const char* name;
    std::int64_t gapMicros;  // between two 60 Hz callbacks
    int dueAfterGap;         // frames the callback after the gap runs
  };
  const Case cases[] = {
      {"one refresh", 16'667, 1},
      {"a 50 ms stall catches up", 50'000, 3},
      {"a 66 ms stall catches up", 66'667, 4},
      {"a 100 ms stall runs at most four", 100'000, 1},
      {"a hidden tab's five seconds: no burst", 5'000'000, 1},
  };
  for (const Case& c : cases) {
    FrameTicker ticker;
    std::int64_t now = 5'000'000;
    for (int i = 0; i < 10; ++i, now += 16'667) ASSERT_EQ(ticker.FramesDue(now), 1) << c.name;
    now += c.gapMicros - 16'667;
    EXPECT_EQ(ticker.FramesDue(now), c.dueAfterGap) << c.name;
    // Then the game is back on a steady 60 Hz, one frame a callback.
    for (int i = 0; i < 10; ++i) {
      now += 16'667;
      EXPECT_EQ(ticker.FramesDue(now), 1) << c.name << ", callback " << i << " after the gap";
    }
  }
}

TEST(FrameTicker, RestartBeginsAtTheNextCallback) {
  FrameTicker ticker;
  EXPECT_EQ(ticker.FramesDue(1'000'000), 1);
  EXPECT_EQ(ticker.FramesDue(1'010'000), 0);  // 10 ms in: not due yet
  ticker.Restart();
  EXPECT_EQ(ticker.FramesDue(1'011'000), 1);  // a new timeline: due at once
  EXPECT_EQ(ticker.FramesDue(1'020'000), 0);
  EXPECT_EQ(ticker.FramesDue(1'027'700), 1);
  // A clock that goes back starts over instead of waiting for the old timeline.
  EXPECT_EQ(ticker.FramesDue(500'000), 1);
  EXPECT_EQ(ticker.FramesDue(516'700), 1);
}

TEST(WebInput, PointerMapsFromTheShownCanvasToGamePixels) {
  struct Case {
    double left, top, shownWidth, shownHeight;
    bool known;
    int x, y;
  };
  const Case cases[] = {
      {0, 0, 800, 600, true, 0, 0},
      {799.9, 599.9, 800, 600, true, 799, 599},
      {400.5, 300.5, 1000, 750, true, 320, 240},  // shown at 1.25 times
      {1.2, 1.2, 1000, 750, true, 0, 0},          // still under game pixel 0
      {1.25, 1.25, 1000, 750, true, 1, 1},
      {-0.5, -1, 400, 300, true, -1, -2},    // left of and above: negative
      {401, 301, 400, 300, true, 802, 602},  // past the canvas: unclamped
      {1e12, -1e12, 800, 600, true, 1000000, -1000000},
      {10, 10, 0, 600, false, 0, 0},  // a canvas shown with no size
      {std::nan(""), 10, 800, 600, false, 0, 0},
  };
  for (const Case& c : cases) {
    WebInput input;
    input.PointerAt(c.left, c.top, c.shownWidth, c.shownHeight, 800, 600);
    const media::FrameInput in = input.TakeFrameInput();
    const std::string where = std::to_string(c.left) + "," + std::to_string(c.top) + " over " +
                              std::to_string(c.shownWidth) + "x" + std::to_string(c.shownHeight);
    EXPECT_EQ(in.cursorKnown, c.known) << where;
    if (c.known) {
      EXPECT_EQ(in.cursorX, c.x) << where;
      EXPECT_EQ(in.cursorY, c.y) << where;
    }
  }
}

TEST(WebInput, ButtonsBetweenFramesArriveAsOneRecord) {
  WebInput input;
  input.PointerAt(100, 100, 800, 600, 800, 600);
  input.PointerDown();
  input.PointerUp();
  media::FrameInput in = input.TakeFrameInput();
  EXPECT_TRUE(in.press);
  EXPECT_TRUE(in.releaseAfterPress);
  EXPECT_FALSE(in.releaseBeforePress);
  // Taken once: the next frame has no edges, the cursor stays.
  in = input.TakeFrameInput();
  EXPECT_FALSE(in.press || in.releaseAfterPress || in.releaseBeforePress);
  EXPECT_TRUE(in.cursorKnown);
  EXPECT_EQ(in.cursorX, 100);
  input.PointerUp();
  input.PointerDown();
  in = input.TakeFrameInput();
  EXPECT_TRUE(in.releaseBeforePress);
  EXPECT_TRUE(in.press);
  EXPECT_FALSE(in.releaseAfterPress);
}

TEST(WebInput, ScrollKeysAreLevelsOnlyWithFocus) {
  struct Step {
    const char* what;
    const char* code;  // nullptr: a focus change to `down`
    bool down;
    bool up, dn;  // levels the next frame sees
  };
  const Step steps[] = {
      {"K", "KeyK", true, true, false},
      {"Up as well", "ArrowUp", true, true, false},
      {"K let go, Up still held", "KeyK", false, true, false},
      {"Up let go", "ArrowUp", false, false, false},
      {"keypad 2", "Numpad2", true, false, true},
      {"J too", "KeyJ", true, false, true},
      {"another key", "KeyX", true, false, true},
      {"the page loses focus: every key let go", nullptr, false, false, false},
      {"a key while unfocused does nothing", "ArrowDown", true, false, false},
      {"focus back", nullptr, true, false, false},
      {"keypad 8", "Numpad8", true, true, false},
      {"Down", "ArrowDown", true, true, true},
  };
  WebInput input;
  for (const Step& s : steps) {
    if (s.code == nullptr) {
      input.SetFocus(s.down);
    } else {
      input.Key(s.code, s.down);
    }
    const media::FrameInput in = input.TakeFrameInput();
    EXPECT_EQ(in.scrollUp, s.up) << s.what;
    EXPECT_EQ(in.scrollDown, s.dn) << s.what;
  }
  input.SetFocus(false);
  EXPECT_FALSE(input.TakeFrameInput().focused);
}

// The page's keeping through whole runs: each row is a batch of frames (or the page hidden or
// left) with the game as it then is, and what the keeper must ask of the storage.
TEST(PageKeeper, SavesWhileAGameIsOnAndRemovesItWhenItEnds) {
  constexpr auto kNothing = KeepAction::kNothing;
  constexpr auto kSave = KeepAction::kSave;
  constexpr auto kRemove = KeepAction::kRemove;
  struct Step {
    const char* what;
    bool leaving;  // the page hidden or left, not frames
    bool on;
    int left;
    double ms;
    KeepAction want;
  };
  struct Run {
    const char* name;
    bool restored;  // the page began with a restored game on, 40 pieces left, at 0 ms
    std::vector<Step> steps;
  };
  const Run runs[] = {
      {"a new visit: intro and menu, a game, placements, the ten seconds, the menu button",
       false,
       {{"intro", false, false, 0, 100, kNothing},
        {"hidden on the menu", true, false, 0, 200, kNothing},
        {"the shutter closes into a game", false, true, 0, 1000, kSave},
        {"the game dealt", false, true, 108, 1200, kNothing},
        {"a piece placed", false, true, 107, 3000, kSave},
        {"9.99 s later", false, true, 107, 12990, kNothing},
        {"10 s after the last save", false, true, 107, 13000, kSave},
        {"two placed in one batch", false, true, 105, 13100, kSave},
        {"hidden", true, true, 105, 13200, kSave},
        {"left through the menu button", false, false, 105, 14000, kRemove},
        {"the menu after that", false, false, 105, 40000, kNothing},
        {"left on the menu", true, false, 105, 41000, kNothing}}},
      {"a restored game finished",
       true,
       {{"the first frames", false, true, 40, 16, kNothing},
        {"ten seconds on", false, true, 40, 10000, kSave},
        {"the last piece: finished, no game on", false, false, 0, 10500, kRemove},
        {"a new game after it", false, true, 108, 30000, kSave}}},
      {"hidden and shown: the ten seconds count from the save at hiding",
       true,
       {{"hidden at 6 s", true, true, 40, 6000, kSave},
        {"back, 9 s after hiding", false, true, 40, 15000, kNothing},
        {"10 s after hiding", false, true, 40, 16000, kSave}}},
      {"a clock that goes back waits ten seconds from there",
       true,
       {{"ten seconds", false, true, 40, 10000, kSave},
        {"back at 3 s", false, true, 40, 3000, kNothing},
        {"at 12.9 s", false, true, 40, 12900, kNothing},
        {"at 13 s", false, true, 40, 13000, kSave}}},
  };
  for (const Run& run : runs) {
    PageKeeper keeper;
    keeper.Begin(run.restored, run.restored ? 40 : 0, 0);
    for (const Step& s : run.steps) {
      const KeepAction got =
          s.leaving ? keeper.Leaving(s.on, s.ms) : keeper.AfterFrames(s.on, s.left, s.ms);
      EXPECT_EQ(static_cast<int>(got), static_cast<int>(s.want)) << run.name << ": " << s.what;
    }
  }
}

}  // namespace
}  // namespace tamsor::web
