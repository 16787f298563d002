// soak_test.cpp: a short soak of the real core (seeded random play through intro, menu, about
// and whole games, every invariant checked after every frame, no allocation in any frame, no
// heap growth), the checker's own teeth, and the replay of a soak's input by tamsor-sim.
#include "soak.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game_fixture.h"

namespace tamsor::soak {
namespace {

std::string Reproduce(const SoakResult& r, std::uint64_t seed) {
  return "\nthe input of that form as a tamsor-sim script: tamsor-soak --script " +
         std::to_string(r.formFirstFrame) + " " + std::to_string(r.failedFrame) + " " +
         std::to_string(seed);
}

// Enough of everything happened for the run to mean something.
void ExpectReachedEverything(const SoakStats& s) {
  for (int screen = 1; screen <= 7; ++screen) EXPECT_GT(s.framesOnScreen[screen], 0u) << screen;
  EXPECT_GE(s.forms, 3u);
  EXPECT_GE(s.aboutVisits, 5u);
  EXPECT_GE(s.menuReturns, 20u);
  EXPECT_GE(s.wholeGames, 10u);
  EXPECT_GE(s.aidPlacements, 50u);
  EXPECT_GE(s.returns, 50u);
  EXPECT_GE(s.toolbarClicks, 100u);
}

// 150 000 frames, about an hour of play. The back surface is a shrunken window's: the game's
// logic never reads its size and every draw clips to it, so the frames cost next to nothing
// under the sanitizers; the full-size run below covers the drawing.
TEST(Soak, LongRandomPlayKeepsEveryInvariant) {
  SoakOptions o;
  o.frames = 150'000;
  o.seed = 2004;
  o.surfaceWidth = 32;
  o.surfaceHeight = 24;
  o.warmUpFrames = 15'000;
  o.allocations = SanitizerAllocationCounter();
  const SoakResult r = RunSoak(o);
  ASSERT_TRUE(r.ok) << r.failure << Reproduce(r, o.seed);
  ExpectReachedEverything(r.stats);
  // Every form after an exit holds the same lists and surface as the one before, and the
  // frames allocate nothing (RunSoak counts them where it can): the heap comes back to the
  // same size, give or take the drawing caches one form has filled and another not yet.
  EXPECT_LE(r.heapAtEnd, r.heapAfterWarmUp + 1024UL * 1024);
  std::printf("soak: %llu frames allocated %llu times over %llu programs%s\n",
              static_cast<unsigned long long>(r.allocatingFrames),
              static_cast<unsigned long long>(r.frameAllocations),
              static_cast<unsigned long long>(r.stats.forms),
              o.allocations == nullptr ? " (not counted in this build)" : "");
}

TEST(Soak, FullSizeSurface) {
  SoakOptions o;
  o.frames = 10'000;
  o.seed = 77;
  o.allocations = SanitizerAllocationCounter();
  const SoakResult r = RunSoak(o);
  ASSERT_TRUE(r.ok) << r.failure << Reproduce(r, o.seed);
  EXPECT_GT(r.stats.placements, 20u);
}

// The checker must see a broken table: each row breaks one rule in a game just dealt.
class SoakChecker : public testing::GameFixture {};

TEST_F(SoakChecker, CatchesEveryKindOfBrokenState) {
  Move(-50, -50);
  NewGame(5);
  Frames(30);
  Failure f;
  ASSERT_TRUE(InvariantChecker::CheckState(S(), f)) << f.text;
  auto slotOf = [&](int k) { return PieceInSlot(k); };
  struct Row {
    const char* name;
    void (*breakIt)(GameState&, int slot0, int slot1);
  };
  const Row rows[] = {
      {"screen 8", [](GameState& s, int, int) { s.screen = static_cast<Screen>(8); }},
      {"transitionFrame 21", [](GameState& s, int, int) { s.transitionFrame = 21; }},
      {"spark alpha 256",
       [](GameState& s, int, int) {
         s.particles[3].active = true;
         s.particles[3].alpha = 256;
       }},
      {"two held pieces",
       [](GameState& s, int a, int b) {
         s.pieces[a].state = kHeld;
         s.pieces[b].state = kHeld;
       }},
      {"two pieces in one slot",
       [](GameState& s, int a, int b) {
         s.pieces[b].targetY = s.pieces[a].targetY;
         s.pieces[b].targetX = s.pieces[a].targetX;
       }},
      {"a slot's column",
       [](GameState& s, int a, int) { s.pieces[a].targetX = place::kRightColumnX; }},
      {"piecesLeft one short", [](GameState& s, int, int) { s.piecesLeft -= 1; }},
      {"a placed piece still counted",
       [](GameState& s, int a, int) { s.pieces[a].state = kPlaced; }},
      {"angle 6", [](GameState& s, int a, int) { s.pieces[a].angle = 6; }},
      {"x past the resting 742", [](GameState& s, int a, int) { s.pieces[a].x = 745; }},
      {"y below its slot",
       [](GameState& s, int a, int) { s.pieces[a].y = s.pieces[a].targetY - 5; }},
      {"record 108 written", [](GameState& s, int, int) { s.pieces[108].state = kInTray; }},
  };
  for (const Row& row : rows) {
    GameState broken = S();
    row.breakIt(broken, slotOf(0), slotOf(1));
    EXPECT_FALSE(InvariantChecker::CheckState(broken, f)) << row.name;
  }

  // After a game frame: the thumb inside its travel and the offset derived from it.
  InvariantChecker checker;
  SoundLog quiet;
  checker.BeforeFrame(S());
  GameState thumb = S();
  thumb.thumbPos = 466;
  thumb.thumbPosF = 466;
  EXPECT_FALSE(checker.AfterFrame(thumb, quiet, f)) << "thumbPos 466";
  // A placement must make exactly one placing sound.
  GameState placed = S();
  const int i = slotOf(placed.piecesLeft - 1);
  placed.pieces[i].state = kPlaced;
  placed.piecesLeft -= 1;
  EXPECT_FALSE(checker.AfterFrame(placed, quiet, f)) << "a silent placement";
  SoundLog snap;
  snap.calls[0] = {true, media::kSoundSnap};
  snap.count = 1;
  EXPECT_TRUE(checker.AfterFrame(placed, snap, f)) << f.text;
}

// A broken rule is reported with the input that led to it, as a tamsor-sim script. The
// script must replay the same game: the simulator ends in the state the soak ended in.
TEST(Soak, ScriptReplaysInTheSimulator) {
  const std::string script = std::string(TAMSOR_BUILD_DIR) + "/soak_replay_test.txt";
  std::ostringstream text;
  SoakOptions o;
  o.frames = 1'200;
  o.seed = 31;
  o.script = &text;
  o.scriptFrom = 1;
  o.scriptTo = o.frames;
  const SoakResult r = RunSoak(o);
  ASSERT_TRUE(r.ok) << r.failure;
  ASSERT_EQ(r.last.screen, kScreenGame) << "the replay should reach a game";
  std::ofstream(script) << text.str();

  const std::string command =
      "cd '" + std::string(TAMSOR_BUILD_DIR) + "' && ./tamsor-sim '" + script + "' | tail -n 1";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string last;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) last += buf;
  ASSERT_EQ(pclose(pipe), 0);
  std::remove(script.c_str());
  auto field = [&](const std::string& name, long long value) {
    return "\"" + name + "\":" + std::to_string(value) + ",";
  };
  const GameState& s = r.last;
  EXPECT_NE(last.find(field("frame", 1200)), std::string::npos) << last;
  for (const auto& [name, value] : {std::pair<const char*, long long>{"piecesLeft", s.piecesLeft},
                                    {"screen", s.screen},
                                    {"thumbPos", s.thumbPos},
                                    {"trayOffset", s.trayOffset},
                                    {"mouseX", s.mouseX},
                                    {"mouseY", s.mouseY},
                                    {"heldSlotY", s.heldSlotY},
                                    {"framesSinceClick", s.framesSinceClick}})
    EXPECT_NE(last.find(field(name, value)), std::string::npos) << name << " in " << last;
}

}  // namespace
}  // namespace tamsor::soak
