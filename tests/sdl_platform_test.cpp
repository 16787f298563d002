// sdl_platform_test.cpp: the SDL2 platform under the dummy video driver: the window, the back
// surface and its presentation, resizing and restoring, the mouse buttons and the message
// loop's events, the scroll-key mapping, frame pacing and the error boxes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/game_loop.h"
#include "media/game_error.h"
#include "media/sdl/sdl_clock.h"
#include "media/sdl/sdl_display.h"
#include "media/sdl/sdl_errors.h"
#include "media/sdl/sdl_input.h"
#include "media/sdl/sdl_pacing.h"
#include "media/sdl/sdl_present.h"
#include "media/sdl/sdl_sound.h"
#include "media/sdl/sdl_x11_errors.h"
#include "shell/running_game.h"

#if __has_include(<X11/Xlib.h>)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#define TAMSOR_TEST_X11 1
#endif

namespace tamsor::sdl {
namespace {

using app::GameLoop;

// The whole platform on one dummy window, as the main block builds it, with the error
// boxes recorded instead of shown.
class SdlPlatformTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  SdlPlatformTest()
      : windowHolder(CreateGameWindow()),
        window(windowHolder.get()),
        errors(
            [this](const std::string& text) {
              boxes.push_back(text);
              return std::string();
            },
            err),
        input(window),
        display(window),
        game(Platform{display, sound, input, clock}, errors),
        form(game.Form()),
        loop(game, window, display, input, sound, errors) {
    display.Attach(&list);
  }
  ~SdlPlatformTest() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

  void StartDisplay() {
    loop.ShowWindow();
    ASSERT_TRUE(display.Running());
  }
  // Handles what SDL has queued, as the loop does between frames.
  void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) loop.HandleEvent(event);
  }
  void Paint(std::uint32_t seed) {
    media::Surface& s = display.BackSurface();
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x)
        s.Row(y)[x] = (seed * 2654435761u + x * 40503u + y * 977u) & 0xFFFFFFu;
    }
  }
  static bool AllBlack(const media::Surface& s) {
    for (std::uint32_t p : s.pixels) {
      if (p != 0) return false;
    }
    return true;
  }
  // What the window shows at (x, y), 0x00RRGGBB: the dummy window surface holds the last
  // presented picture.
  std::uint32_t Shown(int x, int y) {
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    EXPECT_NE(shown, nullptr);
    if (shown == nullptr || x >= shown->w || y >= shown->h) return 0xDEADBEEF;
    const auto* row = static_cast<const std::uint8_t*>(shown->pixels) +
                      static_cast<std::ptrdiff_t>(y) * shown->pitch;
    std::uint32_t raw = reinterpret_cast<const std::uint32_t*>(row)[x];
    std::uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, shown->format, &r, &g, &b);
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
  }

  // Declared first, so the window goes last, after the display's renderer.
  struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };
  std::unique_ptr<SDL_Window, WindowDeleter> windowHolder;
  SDL_Window* window;
  std::vector<std::string> boxes;
  std::ostringstream err;
  ErrorBoxes errors;
  SdlInput input;
  SdlSoundBank sound;
  SdlDisplay display;
  SteadyClock clock;
  RunningGame game;
  TForm1& form;
  GameLoop loop;
  media::ImageList list;
};

// The presentation on both paths: the accelerated one (SDL's software renderer under the
// dummy driver) and the window surface.
class SdlPresentTest : public SdlPlatformTest, public ::testing::WithParamInterface<const char*> {
 protected:
  SdlPresentTest() { setenv("TAMSOR_PRESENT", GetParam(), 1); }
  ~SdlPresentTest() override { unsetenv("TAMSOR_PRESENT"); }
  PresentPath Expected() const {
    return std::string(GetParam()) == "accelerated" ? PresentPath::kAccelerated
                                                    : PresentPath::kSoftware;
  }
};
INSTANTIATE_TEST_SUITE_P(BothPaths, SdlPresentTest, ::testing::Values("accelerated", "software"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(SdlPlatformTest, WindowIsTitledResizableWithAn800x600ClientAreaShownOnlyWhenAsked) {
  ASSERT_NE(window, nullptr) << SDL_GetError();
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Tamsor Game 2004");
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
  EXPECT_FALSE(display.Running());
  loop.ShowWindow();
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN, 0u);
  EXPECT_TRUE(display.Running());
  EXPECT_TRUE(boxes.empty());
}

TEST_P(SdlPresentTest, StartGivesABlackSurfaceOfTheClientSizeAndPreparesTheListsOnce) {
  Paint(1);
  EXPECT_FALSE(list.Prepared());
  StartDisplay();
  EXPECT_EQ(display.Path(), Expected()) << display.PathReason();
  const media::Surface& s = display.BackSurface();
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.height, 600);
  EXPECT_TRUE(AllBlack(s));
  EXPECT_TRUE(list.Prepared());
  EXPECT_EQ(Shown(400, 300), 0u);
  // The display starts once: a second showing leaves the picture alone.
  Paint(2);
  const std::uint32_t before = s.At(5, 5);
  EXPECT_EQ(display.Start(), "");
  EXPECT_EQ(display.BackSurface().At(5, 5), before);
}

TEST_P(SdlPresentTest, PresentShowsTheSurfaceUnscaledAndLeavesItAsItWas) {
  StartDisplay();
  Paint(3);
  const media::PixelVector before = display.BackSurface().pixels;
  display.PresentFrame();
  EXPECT_EQ(display.BackSurface().pixels, before);
  for (auto [x, y] : {std::pair{0, 0}, {20, 20}, {799, 0}, {0, 599}, {799, 599}, {401, 333}}) {
    EXPECT_EQ(Shown(x, y), display.BackSurface().At(x, y)) << x << "," << y;
  }
}

TEST_P(SdlPresentTest, ResizingRemakesTheSurfaceBlackAtTheNewSize) {
  StartDisplay();
  struct Case {
    int w, h;
  };
  // Past 4096 a side the surface stops growing; past 4096 x 4096 pixels the accelerated path
  // presents through the window surface, and comes back when the window is small again.
  for (Case c : {Case{1024, 700}, Case{1, 1}, Case{4000, 3000}, Case{5000, 3500}, Case{6000, 200},
                 Case{640, 480}, Case{800, 600}}) {
    Paint(static_cast<std::uint32_t>(c.w));
    SDL_SetWindowSize(window, c.w, c.h);
    Pump();
    const media::Surface& s = display.BackSurface();
    EXPECT_EQ(s.width, std::min(c.w, kMaxSurfaceSide));
    EXPECT_EQ(s.height, std::min(c.h, kMaxSurfaceSide));
    EXPECT_EQ(s.pixels.size(), static_cast<std::size_t>(s.width) * s.height);
    // A huge window's surface is not kept once the window is small again.
    EXPECT_EQ(s.pixels.capacity(), s.pixels.size()) << c.w << "x" << c.h;
    EXPECT_TRUE(AllBlack(s)) << c.w << "x" << c.h;
    const bool renderer = Expected() == PresentPath::kAccelerated && c.w <= kMaxSurfaceSide &&
                          std::int64_t{c.w} * c.h <= kMaxRendererArea;
    EXPECT_EQ(display.Renderer() != nullptr, renderer) << c.w << "x" << c.h;
    // The picture sits at the top left, unscaled, whatever the window's size.
    display.BackSurface().Row(0)[0] = 0x123456;
    display.PresentFrame();
    EXPECT_EQ(Shown(0, 0), 0x123456u) << c.w << "x" << c.h;
  }
}

TEST_P(SdlPresentTest, ExposureRepaintsTheLastPictureWithoutTouchingTheSurface) {
  StartDisplay();
  Paint(4);
  display.PresentFrame();
  const std::uint32_t shown = Shown(100, 100);
  // Something scribbles over the window; uncovering it brings the picture back.
  SDL_Surface* screen = SDL_GetWindowSurface(window);
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(window);
  EXPECT_TRUE(loop.HandleEvent(exposed));
  EXPECT_EQ(Shown(100, 100), shown);
}

// Only what changed since the last picture goes to the window, yet after every present the
// window shows the back surface exactly. A frame that changes nothing leaves the window alone
// (a scribble over it stays); coming back from minimised puts the whole picture up again.
TEST_P(SdlPresentTest, OnlyWhatChangedIsShownAndTheWindowAlwaysShowsTheWholeSurface) {
  StartDisplay();
  media::Surface& s = display.BackSurface();
  // The first place where the window and the surface differ, or "".
  auto mismatch = [&]() -> std::string {
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (shown == nullptr) return "no window surface";
    for (int y = 0; y < s.height; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(shown->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * shown->pitch);
      for (int x = 0; x < s.width; ++x) {
        std::uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(row[x], shown->format, &r, &g, &b);
        const std::uint32_t p = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
        if (p != s.At(x, y)) {
          return "(" + std::to_string(x) + "," + std::to_string(y) + ") shows " +
                 std::to_string(p) + ", the surface holds " + std::to_string(s.At(x, y));
        }
      }
    }
    return "";
  };
  Paint(5);
  display.PresentFrame();
  ASSERT_EQ(mismatch(), "");
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> pixels;
  };
  const std::vector<Case> cases = {
      {"top left", {{0, 0}}},
      {"top right", {{799, 0}}},
      {"bottom left", {{0, 599}}},
      {"bottom right", {{799, 599}}},
      {"two far apart", {{100, 50}, {700, 500}}},
      {"a held piece's worth", {{300, 200}, {301, 201}, {380, 290}}},
  };
  for (const Case& c : cases) {
    for (auto [x, y] : c.pixels) s.Row(y)[x] ^= 0x00FF00u;
    display.PresentFrame();
    EXPECT_EQ(mismatch(), "") << c.what;
  }
  Paint(6);
  display.PresentFrame();
  EXPECT_EQ(mismatch(), "") << "everything changed";

  SDL_Surface* screen = SDL_GetWindowSurface(window);
  ASSERT_NE(screen, nullptr);
  const SDL_Rect dot{10, 10, 1, 1};
  SDL_FillRect(screen, &dot, SDL_MapRGB(screen->format, 255, 255, 255));
  display.PresentFrame();
  EXPECT_EQ(Shown(10, 10), 0xFFFFFFu) << "a frame that changed nothing was shown";
  SDL_Event restored{};
  restored.type = SDL_WINDOWEVENT;
  restored.window.event = SDL_WINDOWEVENT_RESTORED;
  restored.window.windowID = SDL_GetWindowID(window);
  EXPECT_TRUE(loop.HandleEvent(restored));
  EXPECT_EQ(mismatch(), "") << "restored from minimised";
}

TEST_P(SdlPresentTest, RestoreMakesTheSurfaceBlackAndPreparesTheListsAgain) {
  StartDisplay();
  for (Uint32 type : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
    Paint(type);
    list.Prepare(false);
    SDL_Event reset{};
    reset.type = type;
    EXPECT_TRUE(loop.HandleEvent(reset));
    EXPECT_TRUE(AllBlack(display.BackSurface())) << type;
    EXPECT_EQ(display.BackSurface().width, 800);
    EXPECT_TRUE(list.Prepared()) << type;
    EXPECT_EQ(display.Renderer() != nullptr, Expected() == PresentPath::kAccelerated);
    display.BackSurface().Row(7)[9] = 0xABCDEF;
    display.PresentFrame();
    EXPECT_EQ(Shown(9, 7), 0xABCDEFu);
  }
}

// F11 and Alt+Enter (not held-key repeats, not a bare Enter) switch full screen: the window
// takes the desktop's size, the 800 x 600 picture keeps its content and is scaled over it, and
// the way back gives the 800 x 600 window again.
TEST_P(SdlPresentTest, FullScreenScalesThePictureAndTheWayBackRestoresTheWindow) {
  StartDisplay();
  auto key = [&](SDL_Keycode sym, Uint16 mod, Uint8 repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    EXPECT_TRUE(loop.HandleEvent(e));
    Pump();
  };
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    Uint8 repeat;
    bool full;  // afterwards
  };
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  for (Case c : {Case{SDLK_F11, 0, 0, true}, Case{SDLK_F11, 0, 1, true},
                 Case{SDLK_RETURN, 0, 0, true}, Case{SDLK_RETURN, KMOD_LALT, 0, false},
                 Case{SDLK_KP_ENTER, KMOD_RALT, 0, true}, Case{SDLK_F11, KMOD_SHIFT, 0, false}}) {
    // A flat colour: any filter shows it unchanged wherever the picture is.
    std::fill(display.BackSurface().pixels.begin(), display.BackSurface().pixels.end(), 0x3366CCu);
    key(c.sym, c.mod, c.repeat);
    ASSERT_EQ(display.FullScreen(), c.full) << c.sym << " " << c.mod;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const media::Surface& s = display.BackSurface();
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    // Into full screen and out of it the picture stays (the surface keeps its size).
    EXPECT_EQ(s.At(799, 599), 0x3366CCu);
    display.PresentFrame();
    const Viewport v = display.PictureViewport();
    if (c.full) {
      EXPECT_EQ(w, desktop.w);
      EXPECT_EQ(h, desktop.h);
      EXPECT_EQ(v, FitPicture(w, h, 800, 600));
      int x = v.x + v.w - 1, y = v.y + v.h - 1;
      EXPECT_EQ(Shown(x, y), 0x3366CCu);
      display.WindowToGame(x, y);
      EXPECT_EQ(x, 799);
      EXPECT_EQ(y, 599);
    } else {
      EXPECT_EQ(w, 800);
      EXPECT_EQ(h, 600);
      EXPECT_EQ(v, (Viewport{0, 0, 800, 600}));
      int x = 640, y = 700;
      display.WindowToGame(x, y);
      EXPECT_EQ(x, 640);
      EXPECT_EQ(y, 700);
    }
  }
}

TEST_F(SdlPlatformTest, GameButtonsAreGatheredInOrderForTheNextFrame) {
  struct Case {
    std::vector<std::pair<Uint32, Uint8>> events;
    bool releaseBeforePress, press, releaseAfterPress;
  };
  constexpr Uint32 kDown = SDL_MOUSEBUTTONDOWN;
  constexpr Uint32 kUp = SDL_MOUSEBUTTONUP;
  const Case cases[] = {
      {{}, false, false, false},
      {{{kDown, SDL_BUTTON_LEFT}}, false, true, false},
      {{{kUp, SDL_BUTTON_LEFT}}, true, false, false},
      {{{kDown, SDL_BUTTON_LEFT}, {kUp, SDL_BUTTON_LEFT}}, false, true, true},
      {{{kUp, SDL_BUTTON_LEFT}, {kDown, SDL_BUTTON_LEFT}}, true, true, false},
      {{{kDown, SDL_BUTTON_RIGHT}, {kUp, SDL_BUTTON_MIDDLE}, {kDown, SDL_BUTTON_LEFT}},
       false,
       true,
       false},
      // The side buttons are not the game's.
      {{{kDown, SDL_BUTTON_X1}, {kUp, SDL_BUTTON_X2}}, false, false, false},
  };
  StartDisplay();
  for (const Case& c : cases) {
    input.TakeFrameInput();
    for (const auto& [type, button] : c.events) {
      SDL_Event e{};
      e.type = type;
      e.button.button = button;
      EXPECT_TRUE(loop.HandleEvent(e));
    }
    // Between frames the game itself is untouched.
    EXPECT_FALSE(form.State().mouseDown);
    const media::FrameInput in = input.TakeFrameInput();
    EXPECT_EQ(in.releaseBeforePress, c.releaseBeforePress) << c.events.size();
    EXPECT_EQ(in.press, c.press) << c.events.size();
    EXPECT_EQ(in.releaseAfterPress, c.releaseAfterPress) << c.events.size();
  }
  // Taken once: the next frame's record starts without edges.
  const media::FrameInput after = input.TakeFrameInput();
  EXPECT_FALSE(after.press || after.releaseBeforePress || after.releaseAfterPress);
}

TEST_F(SdlPlatformTest, QuitAndTheWindowsCloseEndTheLoop) {
  StartDisplay();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(loop.HandleEvent(quit));
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(window) + 1;  // another window's close
  EXPECT_TRUE(loop.HandleEvent(close));
  close.window.windowID = SDL_GetWindowID(window);
  EXPECT_FALSE(loop.HandleEvent(close));
}

TEST_F(SdlPlatformTest, AFailingFrameIsBoxedOnceAndTheNextTickRunsANewFrame) {
  StartDisplay();
  // The about screen with no layout images: its first draw fails.
  form.State().screen = kScreenAbout;
  for (int i = 0; i < 3; ++i) loop.Tick();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "List index out of bounds (0)");
  EXPECT_EQ(errors.Count(boxes[0]), 3u);
  // The frame ended at the failure: the counter at its end was never reached.
  EXPECT_EQ(form.State().framesSinceClick, 0);
  form.State().screen = kScreenNone;  // no screen and no shutter: the frame completes
  form.State().transitionFrame = -1;
  loop.Tick();
  EXPECT_EQ(form.State().framesSinceClick, 1) << err.str();
  EXPECT_EQ(boxes.size(), 1u);
}

TEST(SdlDisplayWithoutWindow, DoesNotStartAndPresentsNothing) {
  SdlDisplay display(nullptr);
  media::ImageList list;
  display.Attach(&list);
  EXPECT_EQ(display.Start(), "Window cannot be made");
  EXPECT_FALSE(display.Running());
  EXPECT_FALSE(list.Prepared());
  // Drawing still has somewhere to go, and presenting is harmless.
  EXPECT_EQ(display.BackSurface().width, 800);
  display.PresentFrame();
  display.Resize(10, 10);
  display.Repaint();
  display.Restore(true);
  EXPECT_EQ(display.BackSurface().width, 800);

  SdlInput input(nullptr);
  const media::FrameInput in = input.TakeFrameInput();
  EXPECT_FALSE(in.cursorKnown);
  EXPECT_FALSE(in.focused);
  EXPECT_FALSE(in.scrollUp);
  EXPECT_FALSE(in.scrollDown);
}

TEST(SdlScrollKeys, LevelsFromTheKeyboardState) {
  struct Case {
    std::vector<SDL_Scancode> held;
    bool focused;
    bool up, down;
  };
  const Case cases[] = {
      {{}, true, false, false},
      {{SDL_SCANCODE_K}, true, true, false},
      {{SDL_SCANCODE_UP}, true, true, false},
      {{SDL_SCANCODE_KP_8}, true, true, false},
      {{SDL_SCANCODE_J}, true, false, true},
      {{SDL_SCANCODE_DOWN}, true, false, true},
      {{SDL_SCANCODE_KP_2}, true, false, true},
      {{SDL_SCANCODE_K, SDL_SCANCODE_UP}, true, true, false},
      {{SDL_SCANCODE_UP, SDL_SCANCODE_J}, true, true, true},
      // Keys of the other states of the old key table, and near misses, do nothing.
      {{SDL_SCANCODE_H, SDL_SCANCODE_L, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_4,
        SDL_SCANCODE_KP_6, SDL_SCANCODE_8, SDL_SCANCODE_2, SDL_SCANCODE_SPACE, SDL_SCANCODE_F2},
       true,
       false,
       false},
      // Without the keyboard focus nothing counts.
      {{SDL_SCANCODE_K, SDL_SCANCODE_J}, false, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> keys(SDL_NUM_SCANCODES, 0);
    for (SDL_Scancode code : c.held) keys[code] = 1;
    ScrollLevels levels = ReadScrollKeys(keys.data(), static_cast<int>(keys.size()), c.focused);
    EXPECT_EQ(levels.up, c.up) << c.held.size() << " keys, focus " << c.focused;
    EXPECT_EQ(levels.down, c.down) << c.held.size() << " keys, focus " << c.focused;
  }
  // A short state (an older SDL) is never read past its end.
  std::vector<std::uint8_t> shortState(SDL_SCANCODE_K + 1, 1);
  ScrollLevels levels =
      ReadScrollKeys(shortState.data(), static_cast<int>(shortState.size()), true);
  EXPECT_TRUE(levels.up);
  EXPECT_TRUE(levels.down);  // J sorts before K
  EXPECT_FALSE(ReadScrollKeys(nullptr, 0, true).up);
}

TEST(SdlFramePacer, PacesOnlyWhenPresentsComeBackTooQuicklyToHaveWaited) {
  constexpr std::uint64_t kHz = 1'000'000;  // microseconds
  struct Case {
    int refresh;
    std::uint64_t presentUs;
    bool selfPaced;
  };
  for (Case c : {Case{0, 900, true},      // dummy driver: ~1 ms presents
                 Case{0, 16000, false},   // Xvfb's simulated vsync
                 Case{60, 8400, false},   // just over half a period
                 Case{60, 8300, true},    // just under
                 Case{144, 6500, false},  // a fast display that waits
                 Case{144, 3000, true}}) {
    FramePacer pacer(kHz, c.refresh);
    for (int i = 0; i < FramePacer::kSamples; ++i) {
      EXPECT_TRUE(pacer.Deciding());
      pacer.RecordPresent(c.presentUs);
    }
    EXPECT_FALSE(pacer.Deciding());
    EXPECT_EQ(pacer.SelfPaced(), c.selfPaced) << c.refresh << " Hz, " << c.presentUs << " us";
  }
  // The median decides: a few slow presents (a window being mapped) do not.
  FramePacer pacer(kHz, 60);
  for (int i = 0; i < FramePacer::kSamples; ++i) pacer.RecordPresent(i < 12 ? 40000 : 1000);
  EXPECT_TRUE(pacer.SelfPaced());
}

// A busy start (slow presents for a whole window) must not leave the game unpaced once the
// presents come back quickly; and a display that starts waiting again is left to do so.
TEST(SdlFramePacer, KeepsDecidingWindowAfterWindow) {
  FramePacer pacer(1'000'000, 60);
  for (int i = 0; i < FramePacer::kSamples; ++i) pacer.RecordPresent(30000);
  EXPECT_FALSE(pacer.SelfPaced());
  for (int i = 0; i < FramePacer::kSamples - 1; ++i) pacer.RecordPresent(900);
  EXPECT_FALSE(pacer.SelfPaced());  // decided at the end of a window, not before
  pacer.RecordPresent(900);
  EXPECT_TRUE(pacer.SelfPaced());
  for (int i = 0; i < FramePacer::kSamples; ++i) pacer.RecordPresent(16600);
  EXPECT_FALSE(pacer.SelfPaced());
}

TEST(SdlFramePacer, DeadlinesFollowOnePeriodApartAndRestartWhenFarBehind) {
  FramePacer pacer(6000, 60);  // 100 ticks a frame
  ASSERT_EQ(pacer.Period(), 100u);
  struct Step {
    std::uint64_t now, deadline;
  };
  const Step steps[] = {
      {1000, 1000},                // the first deadline is now
      {1010, 1100}, {1100, 1200},  // on time
      {1250, 1300},                // half a frame late: still on the timeline, no wait
      {1390, 1400},                // caught up
      {1620, 1620},                // more than a period behind: a new timeline
      {1650, 1720},
  };
  for (const Step& s : steps) EXPECT_EQ(pacer.NextDeadline(s.now), s.deadline) << s.now;
  // A present that waited for the blank at 2000: a frame that shows nothing after it is due
  // a period later, not at once on the old timeline.
  pacer.WaitedAt(2000);
  EXPECT_EQ(pacer.NextDeadline(2005), 2100u);
}

// F12 that cannot save (here: a pictures folder that is gone) is told at every press: the
// player pressed again and must learn that it failed again.
TEST_F(SdlPlatformTest, AScreenshotThatFailsIsToldAtEveryPress) {
  StartDisplay();
  loop.SetPicturesFolder("/nonexistent/tamsor-pictures");
  SDL_Event f12{};
  f12.type = SDL_KEYDOWN;
  f12.key.keysym.sym = SDLK_F12;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(loop.HandleEvent(f12));
  ASSERT_EQ(boxes.size(), 3u) << err.str();
  for (const std::string& box : boxes)
    EXPECT_EQ(box.rfind("Cannot save the picture in \"/nonexistent/tamsor-pictures\"", 0), 0u)
        << box;
  std::istringstream lines(err.str());
  int told = 0;
  for (std::string line; std::getline(lines, line);) told += line == boxes[0];
  EXPECT_EQ(told, 3) << err.str();
}

// A frame's error comes back at every frame: boxed once, counted quietly. An error of the
// player's action (ShowError: a dropped file, a picture) is boxed and printed every time.
TEST(SdlErrorBoxes, AFrameErrorIsBoxedOnceAndAnActionErrorEveryTime) {
  std::vector<std::string> boxes;
  std::ostringstream err;
  ErrorBoxes errors(
      [&](const std::string& text) {
        boxes.push_back(text);
        // No box could be shown: the text is still on stderr with the reason, and not retried.
        return std::string("Couldn't load font");
      },
      err);
  for (int i = 0; i < 1201; ++i) errors.Report("List index out of bounds (26)");
  errors.Report("Cannot open file \"/x/data/layout.dxg\". No such file or directory");
  errors.ShowError("Done.");
  errors.ShowError("Done.");
  errors.ReportAction("Cannot save");
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "List index out of bounds (26)",
                       "Cannot open file \"/x/data/layout.dxg\". No such file or directory.",
                       "Done.", "Done.", "Cannot save."}));
  EXPECT_EQ(errors.Count("List index out of bounds (26)"), 1201u);
  EXPECT_EQ(err.str(),
            "List index out of bounds (26)\n"
            "No error box could be shown: Couldn't load font\n"
            "List index out of bounds (26) [repeated 600 times]\n"
            "List index out of bounds (26) [repeated 1200 times]\n"
            "Cannot open file \"/x/data/layout.dxg\". No such file or directory.\n"
            "No error box could be shown: Couldn't load font\n"
            "Done.\n"
            "No error box could be shown: Couldn't load font\n"
            "Done.\n"
            "No error box could be shown: Couldn't load font\n"
            "Cannot save.\n"
            "No error box could be shown: Couldn't load font\n");
}

TEST(SdlErrorBoxes, TheRecordOfTextsIsBounded) {
  int shown = 0;
  std::ostringstream err;
  ErrorBoxes errors([&](const std::string&) { return ++shown, std::string(); }, err);
  const int n = static_cast<int>(ErrorBoxes::kMaxRecords) + 50;
  for (int i = 0; i < n; ++i) errors.Report("List index out of bounds (" + std::to_string(i) + ")");
  EXPECT_EQ(shown, static_cast<int>(ErrorBoxes::kMaxRecords));
  // Every text still reached stderr.
  EXPECT_NE(err.str().find("List index out of bounds (" + std::to_string(n - 1) + ")"),
            std::string::npos);
}

#ifdef TAMSOR_TEST_X11
// An Xvfb of the test's own, on a display number it picks itself; none when Xvfb is missing.
class OwnXvfb {
 public:
  OwnXvfb() {
    // Xvfb writes the number it took to fd 3, here a file, once it listens.
    char name[] = "/tmp/tamsor-xvfb-XXXXXX";
    const int file = mkstemp(name);
    if (file < 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(file, 3);
      const int quiet = open("/dev/null", O_WRONLY);  // its complaints about taken numbers
      if (quiet >= 0) dup2(quiet, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(file);
    for (int i = 0; i < 100 && pid_ > 0 && display_.empty(); ++i) {
      usleep(100000);
      std::ifstream in(name);
      std::string number;
      if (std::getline(in, number) && !in.eof() && !number.empty()) display_ = ":" + number;
    }
    unlink(name);
  }
  ~OwnXvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A request about a window that has gone (here a ClientMessage sent to a destroyed window, as
// the game answers a drag source that went away) gets BadWindow. With SDL's X11 video up and
// nothing else, that ends the program; with SurviveX11Errors the error is written to stderr
// and the program goes on.
[[noreturn]] void SendToAGoneWindow(bool survive) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    _exit(3);
  }
  if (survive) SurviveX11Errors();
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) _exit(4);
  const Window gone =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display, gone);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.message_type = XInternAtom(display, "XdndFinished", False);
  event.xclient.format = 32;
  XSendEvent(display, gone, False, NoEventMask, &event);
  XSync(display, False);
  std::fprintf(stderr, "still running after %lu survived\n", SurvivedX11Errors());
  // Straight out: the leak checker has nothing to say about a process that ends here.
  _exit(SurvivedX11Errors() == 1 ? 0 : 5);
}

TEST(SdlX11Errors, AWindowThatWentAwayDoesNotEndTheGame) {
  OwnXvfb xvfb;
  if (xvfb.Display().empty()) GTEST_SKIP() << "no Xvfb";
  setenv("DISPLAY", xvfb.Display().c_str(), 1);
  EXPECT_EXIT(SendToAGoneWindow(false), ::testing::ExitedWithCode(1), "BadWindow");
  EXPECT_EXIT(SendToAGoneWindow(true), ::testing::ExitedWithCode(0),
              "X error \\(the game goes on, 1 so far\\): BadWindow.*X_SendEvent.*\n"
              "still running after 1 survived");
}

// The first pixel where the X window `w` does not show the surface, or "" when it shows all of
// it; waits up to 2 s for the server to take what was put.
std::string WindowDiffers(::Display* x, Window w, const media::Surface& s) {
  std::string differs = "no picture";
  for (int tries = 0; tries < 1000 && !differs.empty(); ++tries) {
    if (tries > 0) usleep(2000);
    XImage* image = XGetImage(x, w, 0, 0, static_cast<unsigned>(s.width),
                              static_cast<unsigned>(s.height), AllPlanes, ZPixmap);
    if (image == nullptr) continue;
    differs.clear();
    for (int py = 0; py < s.height && differs.empty(); ++py) {
      for (int px = 0; px < s.width; ++px) {
        const unsigned long shown = XGetPixel(image, px, py) & 0xFFFFFF;
        if (shown != s.At(px, py)) {
          char what[96];
          std::snprintf(what, sizeof what, "(%d,%d) shows %06lx, the surface holds %06x", px, py,
                        shown, static_cast<unsigned>(s.At(px, py)));
          differs = what;
          break;
        }
      }
    }
    XDestroyImage(image);
  }
  return differs;
}

// The software path on a real X server: a seeded run of frames that change a few rectangles
// of the back surface, or nothing, with two resizes and an uncovering; after every frame the
// window shows exactly the surface.
[[noreturn]] void ShowFramesOnX11() {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("TAMSOR_PRESENT", "software", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    _exit(3);
  }
  SurviveX11Errors();
  SDL_Window* window = SDL_CreateWindow("shown", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ::Display* x = XOpenDisplay(nullptr);
  if (window == nullptr || x == nullptr || !SDL_GetWindowWMInfo(window, &info)) _exit(4);
  const Window w = info.info.x11.window;
  // Shown only once mapped: until then nothing drawn stays.
  XWindowAttributes attributes{};
  for (int i = 0; i < 200 && attributes.map_state != IsViewable; ++i) {
    SDL_PumpEvents();
    XGetWindowAttributes(x, w, &attributes);
    usleep(5000);
  }
  SdlDisplay display(window);
  if (!display.Start().empty()) _exit(5);
  display.Repaint();
  std::mt19937 random(2004);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int changedFrames = 0;
  for (int frame = 1; frame <= 150; ++frame) {
    if (frame == 50 || frame == 100) {
      const int width = frame == 50 ? 200 : 320;
      const int height = frame == 50 ? 150 : 240;
      SDL_SetWindowSize(window, width, height);
      int now = 0;
      for (int i = 0; i < 200 && now != width; ++i) {
        SDL_PumpEvents();
        XSync(x, False);
        SDL_GetWindowSize(window, &now, nullptr);
        usleep(5000);
      }
      display.Resize(width, height);
    }
    // The window uncovered: all of it again.
    if (frame == 120) display.Repaint();
    media::Surface& s = display.BackSurface();
    // Written directly, between frames: the server may still be taking the last parts.
    display.BeforeWrites();
    const int rects = frame % 7 == 0 ? 0 : 1 + below(3);
    for (int r = 0; r < rects; ++r) {
      const int left = below(s.width);
      const int top = below(s.height);
      const int right = left + 1 + below(s.width - left);
      const int bottom = top + 1 + below(s.height - top);
      const std::uint32_t colour = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
      for (int py = top; py < bottom; ++py) std::fill(s.Row(py) + left, s.Row(py) + right, colour);
    }
    if (rects > 0) {
      s.WrittenDirectly();
      ++changedFrames;
    }
    display.PresentFrame();
    const std::string differs = WindowDiffers(x, w, s);
    if (!differs.empty()) {
      std::fprintf(stderr, "frame %d (%dx%d, shared memory %s): %s\n", frame, s.width, s.height,
                   display.OnSharedImage() ? "on" : "off", differs.c_str());
      _exit(1);
    }
  }
  std::fprintf(stderr, "%d frames changed, each shown exactly, shared memory %s, %s\n",
               changedFrames, display.OnSharedImage() ? "on" : "off",
               display.BackInSharedImage() ? "the surface in it" : "the surface copied");
  _exit(display.BackInSharedImage() ? 0 : 6);
}

TEST(SdlX11Present, TheWindowShowsEveryFrameAsTheSurfaceHoldsIt) {
  OwnXvfb xvfb;
  if (xvfb.Display().empty()) GTEST_SKIP() << "no Xvfb";
  setenv("DISPLAY", xvfb.Display().c_str(), 1);
  EXPECT_EXIT(ShowFramesOnX11(), ::testing::ExitedWithCode(0),
              "129 frames changed, each shown exactly, shared memory on, the surface in it");
}

#endif

// Where the window opens: centred, but its corner (with the title bar) never off the screen.
TEST(SdlWindowPlace, CentredButNeverOffTheScreen) {
  struct Case {
    WindowPlace usable;
    int x, y;
  };
  for (const Case& c : {Case{{0, 0, 1024, 768}, 112, 84}, Case{{0, 0, 800, 600}, 0, 0},
                        Case{{0, 0, 640, 480}, 0, 0}, Case{{0, 30, 1920, 1050}, 560, 255},
                        Case{{1920, 0, 640, 1080}, 1920, 240}}) {
    const WindowPlace p = PlaceWindow(c.usable, 800, 600);
    EXPECT_EQ(p.x, c.x) << c.usable.w << "x" << c.usable.h;
    EXPECT_EQ(p.y, c.y) << c.usable.w << "x" << c.usable.h;
  }
}

}  // namespace
}  // namespace tamsor::sdl
