// sdl_present_test.cpp: how the picture reaches the window: the choice of the presenting
// path, the visible part of a huge window, the full-screen place of the picture and the
// cursor mapped back into it, and the pacer's absolute-time sleep.
#include <gtest/gtest.h>

#include <string>

#include "media/sdl/sdl_clock.h"
#include "media/sdl/sdl_display.h"
#include "media/sdl/sdl_present.h"

namespace tamsor::sdl {
namespace {

TEST(SdlPresentPath, ChosenFromTheForcingVariableTheDisplayAndTheGpu) {
  struct Case {
    const char* forced;
    const char* display;
    bool renderNode;
    PresentPath path;
  };
  const PresentPath acc = PresentPath::kAccelerated;
  const PresentPath sw = PresentPath::kSoftware;
  for (Case c : {
           Case{"", ":0", true, acc},                   // a desktop with a GPU
           Case{"", ":0", false, sw},                   // no GPU: GL would be llvmpipe
           Case{"", "", false, sw},                     // Wayland or a console without a GPU
           Case{"", "unix:1.0", true, acc},             // local, spelled out
           Case{"", "/tmp/launch-x/org:0", true, acc},  // a local socket path
           Case{"", "localhost:10.0", true, sw},        // ssh -X: every pixel over the wire
           Case{"", "buildhost:0", true, sw},
           Case{"software", ":0", true, sw},  // forced either way
           Case{"accelerated", "localhost:10.0", false, acc},
           Case{"bogus", ":0", false, sw},  // an unknown value is ignored
       }) {
    const PresentChoice choice = ChoosePresentPath({c.forced, c.display, c.renderNode});
    EXPECT_EQ(choice.path, c.path) << c.forced << " " << c.display << " " << c.renderNode;
    EXPECT_FALSE(choice.reason.empty());
  }
}

TEST(SdlPresentPath, SoftwareRasterizersAreToldFromGpus) {
  for (const char* name :
       {"software", "opengl (llvmpipe (LLVM 15.0.6, 256 bits))", "opengles2 (softpipe)",
        "opengl (Software Rasterizer)", "opengl (SWRAST)", "opengl (Google SwiftShader)"}) {
    EXPECT_TRUE(SoftwareRasterizer(name)) << name;
  }
  for (const char* name : {"opengl (Mesa Intel(R) UHD Graphics 620 (KBL GT2))",
                           "opengl (AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49))",
                           "opengl (NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2)", "direct3d11", ""}) {
    EXPECT_FALSE(SoftwareRasterizer(name)) << name;
  }
}

// Only the part of a window that can be on a screen is painted, whatever the window's size.
TEST(SdlPresentPath, TheVisiblePartOfAWindowIsAtMostTheDesktop) {
  const PixelRect screen{0, 0, 1024, 768};
  struct Case {
    int x, y, w, h;
    PixelRect desktop;
    PixelRect part;
  };
  for (Case c : {
           Case{112, 84, 800, 600, screen, {0, 0, 800, 600}},                   // all of it
           Case{112, 84, 32767, 32767, screen, {0, 0, 912, 684}},               // huge
           Case{-5000, -3000, 32767, 32767, screen, {5000, 3000, 6024, 3768}},  // moved far off
           Case{900, 700, 800, 600, screen, {0, 0, 124, 68}},                   // mostly off screen
           Case{2000, 0, 800, 600, screen, {}},                                 // entirely off
           Case{0, 0, 32767, 32767, {-1920, 0, 3840, 2160}, {0, 0, 3840, 2160}},  // two screens
           Case{0, 0, 32767, 32767, {0, 0, 20000, 20000}, {0, 0, 8192, 8192}},    // capped
           Case{0, 0, 0, 0, screen, {}},
       }) {
    EXPECT_EQ(VisiblePart(c.x, c.y, c.w, c.h, c.desktop, 8192), c.part)
        << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

TEST(SdlFullScreen, ThePictureIsScaledToTheLargestAspectKeptSizeAndCentred) {
  struct Case {
    int w, h;
    Viewport v;
  };
  for (Case c : {
           Case{1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
           Case{1024, 768, {0, 0, 1024, 768}},      // 4:3 fills the screen
           Case{800, 600, {0, 0, 800, 600}},
           Case{1280, 1024, {0, 32, 1280, 960}},  // bars above and below
           Case{2560, 1080, {560, 0, 1440, 1080}}, Case{3, 1, {1, 0, 1, 1}},  // never empty
       }) {
    EXPECT_EQ(FitPicture(c.w, c.h, 800, 600), c.v) << c.w << "x" << c.h;
  }
}

// The cursor over the scaled picture lands on the picture's own pixel; off the picture it
// lands outside 0..799 / 0..599, as a cursor outside the window does.
TEST(SdlFullScreen, TheCursorIsMappedBackIntoThePicture) {
  const Viewport wide = FitPicture(1920, 1080, 800, 600);
  const Viewport same = FitPicture(800, 600, 800, 600);
  struct Case {
    Viewport v;
    int wx, wy;
    int x, y;
  };
  for (Case c : {
           Case{wide, 240, 0, 0, 0},          // the picture's corner
           Case{wide, 1679, 1079, 799, 599},  // its far corner
           Case{wide, 1680, 540, 800, 300},   // just right of it
           Case{wide, 239, 540, -1, 300},     // just left of it: negative, not 0
           Case{wide, 0, 0, -134, 0},
           Case{wide, 240 + 9, 9, 5, 5},  // 1.8 window pixels a picture pixel
           Case{wide, 240 + 8, 8, 4, 4},
           Case{same, 123, 456, 123, 456},  // unscaled: unchanged
           Case{same, -40, 700, -40, 700},
       }) {
    int x = 0, y = 0;
    WindowToPicture(c.v, 800, 600, c.wx, c.wy, x, y);
    EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
    EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
  }
  // Every picture pixel has a window pixel that maps onto it, at both common screens.
  for (const Viewport& v : {wide, FitPicture(1024, 768, 800, 600)}) {
    int next = 0;
    for (int wx = v.x; wx < v.x + v.w; ++wx) {
      int x = 0, y = 0;
      WindowToPicture(v, 800, 600, wx, v.y, x, y);
      if (x == next) ++next;
      ASSERT_LT(x, next + 1) << "skipped a column before window x " << wx;
    }
    EXPECT_EQ(next, 800);
  }
}

TEST(SdlPacing, SleepingUntilADeadlineNeverEndsBeforeIt) {
  for (std::uint64_t ahead : {0u, 1000u, 2000000u}) {
    const std::uint64_t deadline = MonotonicNanoseconds() + ahead;
    SleepUntil(deadline);
    EXPECT_GE(MonotonicNanoseconds(), deadline) << ahead;
  }
  // A deadline already passed returns at once rather than sleeping a whole period.
  SleepUntil(0);
}

}  // namespace
}  // namespace tamsor::sdl
