// frame_time.cpp: frames timed by the program's own clock, built both natively and for the
// browser (web/CMakeLists.txt), so bench/web_bench.sh can set the page's figures beside the
// desktop's in one run. Prints one JSON line: the heaviest game frame's median microseconds
// over several rounds and a checksum of its pixels (both builds must draw the same frame), and
// the parts of a shown frame, each timed alone: the frame routine's drawing, finding what
// changed since the picture shown, and converting the changed parts to the canvas's bytes; for
// the idle menu (nothing changes; and its whole frame as the game runs it, its draws held and
// found done already), the heaviest game frame following the one before it (the
// tray's pieces rocking, the held piece, the sparks moving) and a picture changed everywhere
// (what a frame of the shutter or a new screen costs at most).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_world.h"
#include "media/held_draws.h"
#include "media/shown_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
  double median = 0;
  double fastest = 0;
  double slowest = 0;
};

// Microseconds a call of `job`, `frames` calls a round: the median, fastest and slowest round.
Timing Time(int rounds, int frames, const std::function<void()>& job) {
  for (int i = 0; i < frames / 4 + 1; ++i) job();  // warm up: turn maps, caches, the JIT
  std::vector<double> micros;
  for (int round = 0; round < rounds; ++round) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) job();
    const std::chrono::duration<double, std::micro> took = Clock::now() - start;
    micros.push_back(took.count() / frames);
  }
  std::sort(micros.begin(), micros.end());
  return Timing{micros[micros.size() / 2], micros.front(), micros.back()};
}

std::size_t Pixels(const std::vector<tamsor::media::Rect>& rects) {
  std::size_t n = 0;
  for (const tamsor::media::Rect& r : rects)
    n += static_cast<std::size_t>(r.right - r.left) * static_cast<std::size_t>(r.bottom - r.top);
  return n;
}

}  // namespace

int main() {
  using tamsor::media::Rect;
  using tamsor::media::ShownPicture;
  using tamsor::media::Surface;
  constexpr int kRounds = 15;
  constexpr int kFrames = 100;
  tamsor::bench::EnterBuildFolder();

  tamsor::bench::World world;
  world.SetUpHeaviest();
  const Timing heaviest = Time(kRounds, kFrames, [&] { world.Frame(); });
  std::uint64_t sum = 0;
  for (std::uint32_t p : world.Back().pixels) sum = sum * 31 + p;

  // The heaviest frame and the one after it (the same state one frame on), drawn alternately:
  // each compared with the other finds what a frame of that game changes.
  world.Frame();
  const Surface first = world.Back();
  const tamsor::GameState next = world.Form().State();
  auto drawNext = [&] {
    world.Form().State() = next;
    world.sound.Clear();
    world.Form().Timer1Timer();
  };
  drawNext();
  const Surface second = world.Back();
  ShownPicture gameShown;
  gameShown.Take(first);
  bool odd = false;
  const Timing gameChanges = Time(kRounds, kFrames, [&] {
    gameShown.Take(odd ? first : second);
    odd = !odd;
  });
  gameShown.Take(first);
  const std::vector<Rect> gameRects = gameShown.Take(second);
  std::vector<std::uint32_t> rgba(second.pixels.size());
  const Timing gameConvert = Time(kRounds, kFrames, [&] {
    for (const Rect& r : gameRects) tamsor::media::ToCanvasBytes(second, r, rgba);
  });

  // Every pixel changed: the menu's picture against the game's.
  tamsor::bench::World menu;
  menu.SetUpMenu();
  const Timing menuDraw = Time(kRounds, kFrames, [&] { menu.Frame(); });
  ShownPicture menuShown;
  menuShown.Take(menu.Back());
  const Timing menuChanges = Time(kRounds, kFrames, [&] { menuShown.Take(menu.Back()); });
  // The same frame as the game runs it: its draws held, found the same as the last frame's on
  // a surface that still holds their picture, so neither drawn nor compared.
  tamsor::media::HeldDraws held;
  ShownPicture heldShown;
  const Timing menuHeld = Time(kRounds, kFrames, [&] {
    held.Begin(menu.Back());
    menu.Frame();
    held.Finish(menu.Back());
    heldShown.Take(menu.Back());
  });
  const Surface menuPicture = menu.Back();
  ShownPicture wholeShown;
  wholeShown.Take(first);
  const Timing wholeChanges = Time(kRounds, kFrames / 4, [&] {
    wholeShown.Take(odd ? first : menuPicture);
    odd = !odd;
  });
  const Rect all{0, 0, first.width, first.height};
  const Timing wholeConvert =
      Time(kRounds, kFrames / 4, [&] { tamsor::media::ToCanvasBytes(first, all, rgba); });

  std::printf(
      "{\"frameMicros\":%.1f,\"fastest\":%.1f,\"slowest\":%.1f,\"checksum\":\"%016llx\","
      "\"menuDraw\":%.1f,\"menuChanges\":%.1f,\"menuHeld\":%.1f,"
      "\"gameChanges\":%.1f,\"gameConvert\":%.1f,\"gameRects\":%zu,\"gamePixels\":%zu,"
      "\"wholeChanges\":%.1f,\"wholeConvert\":%.1f}\n",
      heaviest.median, heaviest.fastest, heaviest.slowest, static_cast<unsigned long long>(sum),
      menuDraw.median, menuChanges.median, menuHeld.median, gameChanges.median, gameConvert.median,
      gameRects.size(), Pixels(gameRects), wholeChanges.median, wholeConvert.median);
  return 0;
}
