// play_test.cpp: a game frame by frame: the new game, the tray and scroller, dragging and
// placing, the toolbar, to the applause.
#include <algorithm>
#include <set>

#include "game_fixture.h"

namespace tamsor::testing {
namespace {

class Play : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Move(-50, -50);
    NewGame();
  }
  // The centre of piece i on screen, as the pick-up test sees it.
  std::pair<int, int> TrayCentre(int i) {
    const TPiece& p = S().pieces[i];
    return {p.x, p.y - S().trayOffset};
  }
  // Picks piece i up from where it stands (it must be visible) and returns the frame's sounds.
  std::vector<std::string> PickUp(int i) {
    const auto [x, y] = TrayCentre(i);
    Move(x, y);
    Press();
    return Frame();
  }
  // Drags the held piece to (x, y), lets go, and returns the sounds of the drop frame.
  std::vector<std::string> DropAt(int x, int y) {
    Move(x, y);
    Frame();
    Release();
    return Frame();
  }
  std::pair<int, int> PlaceCentre(int i) {
    return {S().pieces[i].boardX + place::kPieceSize / 2,
            S().pieces[i].boardY + place::kPieceSize / 2};
  }
  // Points at the middle of a toolbar button.
  void MoveToButton(place::ToolbarButton b) {
    const place::ToolButton& t = place::ToolAt(b);
    Move((t.left + t.right) / 2, (place::kToolbarTop + place::kToolbarBottom) / 2);
  }
  // Whether a waiting piece shows with its centre strictly within pick-up reach of the
  // cursor in this frame's tray.
  bool PieceWithinReach() {
    for (int i = 0; i < kPieceTableSize; ++i) {
      const TPiece& p = S().pieces[i];
      const int y = p.y - S().trayOffset;
      if (p.state == kInTray && place::kTrayWindowTop < y && y < place::kTrayWindowBottom &&
          std::abs(p.x - S().mouseX) < place::kPickTolerance &&
          std::abs(y - S().mouseY) < place::kPickTolerance)
        return true;
    }
    return false;
  }
};

TEST_F(Play, NewGameDealsEveryPieceIntoItsOwnSlot) {
  EXPECT_EQ(S().piecesLeft, 108);
  EXPECT_EQ(S().pieceCount, 108);
  EXPECT_EQ(S().screen, kScreenGame);
  std::set<int> slots;
  for (int i = 0; i < kPieceTableSize; ++i) {
    const TPiece& p = S().pieces[i];
    if (i >= 108) {
      EXPECT_EQ(p.state, 0) << i;
      continue;
    }
    EXPECT_EQ(p.state, 1);
    EXPECT_EQ(p.x, p.targetX);
    EXPECT_EQ(p.y, p.targetY);
    const int slot = (p.targetY - SlotY(0)) / place::kSlotPitch;
    EXPECT_EQ((p.targetY - SlotY(0)) % place::kSlotPitch, 0);
    EXPECT_EQ(p.targetX, slot % 2 == 0 ? place::kLeftColumnX : place::kRightColumnX) << i;
    slots.insert(slot);
    EXPECT_EQ(p.boardX, place::kBoardLeft + place::kCellSize * (i % place::kBoardColumns));
    EXPECT_EQ(p.boardY, place::kBoardTop + place::kCellSize * (i / place::kBoardColumns));
    EXPECT_GE(p.angle, -4);
    EXPECT_LE(p.angle, 3);
    EXPECT_TRUE(p.spin == 1 || p.spin == -1);
  }
  EXPECT_EQ(slots.size(), 108u);
  EXPECT_EQ(*slots.rbegin(), 107);
  EXPECT_EQ(Frame(), std::vector<std::string>{});
  EXPECT_EQ(S().thumbPos, 35);
  EXPECT_EQ(S().trayOffset, 0);
}

TEST_F(Play, TheClockSeedDecidesTheDeal) {
  const PieceTable first = S().pieces;
  NewGame(1);
  // The same seed deals the same slots (the rocking angles continue the generator).
  for (int i = 0; i < 108; ++i) EXPECT_EQ(S().pieces[i].targetY, first[i].targetY);
  NewGame(2);
  int moved = 0;
  for (int i = 0; i < 108; ++i) moved += S().pieces[i].targetY != first[i].targetY;
  EXPECT_GT(moved, 50);
}

TEST_F(Play, TrayOffsetFollowsTheThumb) {
  const std::pair<int, int> cases[] = {{35, 0}, {36, 18}, {250, 3827}, {465, 7655}};
  for (const auto& [thumb, offset] : cases) {
    S().thumbPosF = thumb;
    Frame();
    EXPECT_EQ(S().thumbPos, thumb);
    EXPECT_EQ(S().trayOffset, offset) << thumb;
  }
}

TEST_F(Play, KeysAndArrowsStepTheThumbWithinItsTravel) {
  input.HoldDown(true);
  Frame();
  EXPECT_EQ(S().thumbPos, 36);
  EXPECT_EQ(S().trayOffset, 18);
  EXPECT_EQ(S().downArrowState, 2);
  // Up and down together cancel out, both arrows drawn pressed.
  input.HoldUp(true);
  Frame();
  EXPECT_EQ(S().thumbPos, 36);
  EXPECT_EQ(S().upArrowState, 2);
  EXPECT_EQ(S().downArrowState, 2);
  input.HoldDown(false);
  Frames(5);
  EXPECT_EQ(S().thumbPos, 35);  // the step happens, the clamp undoes it
  EXPECT_EQ(S().thumbPosF, 35.0);
  input.HoldUp(false);
  // The arrow pressed with the mouse; keys don't count without focus.
  Move(place::kLeftColumnX, place::kDownArrowArea.top + 16);
  Press();
  Frames(3);
  EXPECT_EQ(S().thumbPos, 38);
  Release();
  Move(-50, -50);
  input.SetFocus(false);
  input.HoldDown(true);
  Frame();
  EXPECT_EQ(S().thumbPos, 38);
  EXPECT_EQ(S().downArrowState, 0);
}

TEST_F(Play, ThumbDragIsPinnedAndGoesOnOffTheThumb) {
  Move(650, 50);  // hover: grab offset 15
  Frame();
  EXPECT_EQ(S().thumbState, 1);
  Press();
  Frame();
  EXPECT_EQ(S().thumbState, 2);
  EXPECT_EQ(S().thumbGrab, 15);
  Move(300, 215);  // far off the thumb: the drag goes on
  Frame();
  EXPECT_EQ(S().thumbPos, 200);
  Move(300, 900);
  Frame();
  EXPECT_EQ(S().thumbPos, 465);
  EXPECT_EQ(S().trayOffset, 7655);
  Move(300, -100);
  Frame();
  EXPECT_EQ(S().thumbPos, 35);
  Release();
  Frame();
  EXPECT_EQ(S().thumbState, 0);
}

// A drag that begins without a hover frame takes a fresh grab offset: the thumb doesn't jump.
TEST_F(Play, ThumbDragWithoutHoverDoesNotJump) {
  S().thumbGrab = 0;
  Move(600, 60);
  Press();
  Frame();
  Move(650, 60);  // slides onto the thumb with the button held
  Frame();
  EXPECT_EQ(S().thumbState, 2);
  EXPECT_EQ(S().thumbPos, 35);
  EXPECT_EQ(S().thumbGrab, 25);
}

TEST_F(Play, PickUpBoxIsStrictAt20Pixels) {
  for (const int d : {19, -19, 20, -20}) {
    for (const bool alongX : {true, false}) {
      NewGame();
      const int i = PieceInSlot(2);
      const auto [x, y] = TrayCentre(i);
      Move(alongX ? x + d : x, alongX ? y : y + d);
      Press();
      const std::vector<std::string> calls = Frame();
      Release();
      const bool inside = d == 19 || d == -19;
      EXPECT_EQ(S().pieces[i].state, inside ? 2 : 1) << d << alongX;
      EXPECT_EQ(calls, inside ? std::vector<std::string>{Played(media::kSoundPickUp)}
                              : std::vector<std::string>{});
      Frame();
    }
  }
}

TEST_F(Play, DropToleranceIsStrictAt20Pixels) {
  const std::pair<int, int> offsets[] = {{19, 19}, {-19, -19}, {20, 0}, {0, -20}};
  for (const auto& [dx, dy] : offsets) {
    NewGame();
    const int i = PieceInSlot(1);
    PickUp(i);
    const auto [cx, cy] = PlaceCentre(i);
    const std::vector<std::string> calls = DropAt(cx + dx, cy + dy);
    const bool placed = std::abs(dx) < 20 && std::abs(dy) < 20;
    SCOPED_TRACE(::testing::Message() << dx << "," << dy);
    EXPECT_EQ(S().pieces[i].state, placed ? 3 : 1);
    EXPECT_EQ(S().piecesLeft, placed ? 107 : 108);
    EXPECT_TRUE(std::find(calls.begin(), calls.end(),
                          placed ? Played(media::kSoundSnap) : Played(media::kSoundReturn)) !=
                calls.end());
  }
}

TEST_F(Play, PlacingClosesTheGapBehindTheSlot) {
  const int placed = PieceInSlot(3);
  std::vector<int> slotOf(108);
  for (int i = 0; i < 108; ++i) slotOf[i] = (S().pieces[i].targetY - SlotY(0)) / place::kSlotPitch;
  PickUp(placed);
  const auto [cx, cy] = PlaceCentre(placed);
  DropAt(cx, cy);
  for (int i = 0; i < 108; ++i) {
    if (i == placed) continue;
    const TPiece& p = S().pieces[i];
    const int was = slotOf[i];
    const int now = was > 3 ? was - 1 : was;
    EXPECT_EQ(p.targetY, SlotY(now)) << i;
    EXPECT_EQ(p.targetX, now % 2 == 0 ? place::kLeftColumnX : place::kRightColumnX) << i;
  }
  // A piece that changes column glides 5 pixels a frame up and rests at 701 or 742.
  const int mover = PieceInSlot(3);
  ASSERT_GE(mover, 0);
  Frames(20);
  EXPECT_EQ(S().pieces[mover].y, SlotY(3));
  EXPECT_EQ(S().pieces[mover].x, 742);  // from 700 to an odd slot at 740
  const int other = PieceInSlot(4);
  EXPECT_EQ(S().pieces[other].x, 701);
}

TEST_F(Play, PlacingAidPlacesADropAnywhereWithTheHarp) {
  S().autoPlace = true;
  const int i = PieceInSlot(0);
  EXPECT_TRUE(PickUp(i).empty());  // the pick-up is silent with the aid armed
  const auto [x, y] = TrayCentre(i);
  const std::vector<std::string> calls = DropAt(x, y);  // straight back over the tray
  EXPECT_EQ(S().pieces[i].state, 3);
  EXPECT_EQ(calls[0], Played(media::kSoundHarp));
  EXPECT_FALSE(S().autoPlace);
}

// A release and a new press both between two frames: the first piece is dropped all the same,
// and never two pieces are held.
TEST_F(Play, ReleaseAndPressBetweenFramesKeepOneHeldPiece) {
  const int first = PieceInSlot(0);
  PickUp(first);
  const int second = PieceInSlot(1);
  const auto [x, y] = TrayCentre(second);
  Move(x, y);
  Release();
  Press();
  const std::vector<std::string> calls = Frame();
  EXPECT_EQ(S().pieces[first].state, 1);  // back to its slot, not held forever
  EXPECT_EQ(calls, std::vector<std::string>{Played(media::kSoundReturn)});
  EXPECT_EQ(S().pieces[second].state, 1);
  // The press still held picks the piece under the cursor in the next frame.
  Frame();
  int held = 0;
  for (const TPiece& p : S().pieces) held += p.state == 2;
  EXPECT_EQ(held, 1);
  EXPECT_EQ(S().pieces[second].state, 2);
}

// A click quicker than a frame: the piece is picked up in that frame and, with the button up
// by the next, goes back to its slot with its sound.
TEST_F(Play, QuickClickOnATrayPiecePicksItUpAndSendsItBack) {
  const int i = PieceInSlot(1);
  const auto [x, y] = TrayCentre(i);
  Move(x, y);
  Press();
  Release();
  EXPECT_EQ(Frame(), std::vector<std::string>{Played(media::kSoundPickUp)});
  EXPECT_EQ(S().pieces[i].state, 2);
  EXPECT_TRUE(S().holding);
  EXPECT_EQ(Frame(), std::vector<std::string>{Played(media::kSoundReturn)});
  EXPECT_EQ(S().pieces[i].state, 1);
  EXPECT_FALSE(S().holding);
  EXPECT_FALSE(S().mouseDown);
}

TEST_F(Play, QuickClickOnAToolbarButtonFlipsItOnce) {
  Frames(6);
  MoveToButton(place::kHintButton);
  const bool hint = S().showHint;
  Press();
  Release();
  EXPECT_EQ(Frame(), std::vector<std::string>{Played(media::kSoundClick)});
  EXPECT_NE(S().showHint, hint);
  EXPECT_TRUE(Frames(12).empty());
  EXPECT_NE(S().showHint, hint);
}

// A system asking for less motion: each new game from then on starts with the sparks and the
// rocking off, the switches still turn them on, a game already on keeps its switches, and
// without the wish new games have both on again.
TEST_F(Play, ReducedMotionStartsNewGamesWithSparksAndRockingOff) {
  form.ReduceMotion(true);
  EXPECT_TRUE(S().particlesOn);  // the game on keeps its switches
  EXPECT_TRUE(S().wobbleOn);
  NewGame();
  EXPECT_FALSE(S().particlesOn);
  EXPECT_FALSE(S().wobbleOn);
  Frames(6);
  for (const place::ToolbarButton b : {place::kSparksButton, place::kRockingButton}) {
    MoveToButton(b);
    Press();
    Release();
    Frames(7);
  }
  EXPECT_TRUE(S().particlesOn);
  EXPECT_TRUE(S().wobbleOn);
  NewGame();
  EXPECT_FALSE(S().particlesOn);
  EXPECT_FALSE(S().wobbleOn);
  form.ReduceMotion(false);
  NewGame();
  EXPECT_TRUE(S().particlesOn);
  EXPECT_TRUE(S().wobbleOn);
}

// With the button down on a waiting piece, each guard alone keeps it in the tray: a held scroll
// key, the arrow pressed over it, and a thumb drag carrying the cursor onto it.
TEST_F(Play, NothingIsPickedUpUnderAnArrowOrWhileTheThumbIsDragged) {
  // A held scroll key shows its arrow pressed wherever the cursor is: slot 0 stays.
  input.HoldUp(true);
  const int i = PieceInSlot(0);
  PickUp(i);
  EXPECT_EQ(S().pieces[i].state, kInTray);
  EXPECT_EQ(S().upArrowState, 2);
  input.HoldUp(false);
  Release();
  Frame();

  // The down arrow pressed over the foot of the tray window: the tray scrolls, and waiting
  // pieces pass right under the cursor.
  const int x = place::kLeftColumnX + place::kPickTolerance / 2;
  Move(x, place::kDownArrowArea.top + 6);
  Press();
  int passed = 0;
  for (int f = 0; f < 60 && !S().holding; ++f) {
    Frame();
    EXPECT_EQ(S().downArrowState, 2);
    passed += PieceWithinReach();
  }
  EXPECT_GT(passed, 0);
  EXPECT_FALSE(S().holding);
  Release();
  Frame();

  // The thumb grabbed, then the cursor dragged down the tray's left column.
  S().thumbPosF = place::kThumbTop;
  Frame();
  Move(place::kThumbAreaLeft + 2, place::kThumbTop + 2);
  Press();
  Frame();
  ASSERT_EQ(S().thumbState, 2);
  passed = 0;
  for (int y = place::kThumbTop + 2; y < place::kTrayWindowBottom && !S().holding; ++y) {
    Move(x, y);
    Frame();
    EXPECT_EQ(S().thumbState, 2);
    passed += PieceWithinReach();
  }
  EXPECT_GT(passed, 0);
  EXPECT_FALSE(S().holding);
}

TEST_F(Play, HoldingToolbarButtonFlipsEverySixFramesWithAClick) {
  MoveToButton(place::kHintButton);
  Press();
  std::vector<int> flips;
  bool hint = S().showHint;
  for (int f = 1; f <= 30; ++f) {
    const std::vector<std::string> calls = Frame();
    if (S().showHint != hint) {
      flips.push_back(f);
      hint = S().showHint;
      EXPECT_EQ(calls, std::vector<std::string>{Played(media::kSoundClick)});
    }
  }
  // The new game set the count to 0 outside a frame, so the first firing comes in frame 7.
  EXPECT_EQ(flips, (std::vector<int>{7, 13, 19, 25}));
}

TEST_F(Play, ToolbarButtonRangesAreStrict) {
  struct Case {
    int x, y, hover;
  };
  const Case cases[] = {{42, 20, 0},    {43, 20, 47},   {69, 20, 47},   {70, 20, 74},
                        {97, 20, 74},   {98, 20, 102},  {125, 20, 102}, {126, 20, 131},
                        {154, 20, 131}, {155, 20, 162}, {185, 20, 162}, {186, 20, 194},
                        {216, 20, 194}, {217, 20, 0},   {100, 5, 0},    {100, 6, 102},
                        {100, 30, 102}, {100, 31, 0}};
  for (const Case& c : cases) {
    Move(c.x, c.y);
    Frame();
    EXPECT_EQ(S().hoverButtonX, c.hover) << c.x << "," << c.y;
  }
}

TEST_F(Play, MusicButtonStopsAndRestartsTheLoop) {
  Frames(6);
  MoveToButton(place::kMusicButton);
  Press();
  EXPECT_EQ(Frame(),
            (std::vector<std::string>{Played(media::kSoundClick), Stopped(media::kSoundMusic)}));
  EXPECT_FALSE(S().musicOn);
  EXPECT_EQ(Frames(6),
            (std::vector<std::string>{Played(media::kSoundClick), Played(media::kSoundMusic)}));
  EXPECT_TRUE(S().musicOn);
}

TEST_F(Play, MenuButtonReturnsAtOnceAndStopsTheMusic) {
  Frames(6);
  MoveToButton(place::kMenuButton);
  Press();
  EXPECT_EQ(Frame(),
            (std::vector<std::string>{Played(media::kSoundClick), Stopped(media::kSoundMusic)}));
  EXPECT_EQ(S().screen, kScreenMenu);
  EXPECT_FALSE(S().musicOn);
  EXPECT_EQ(S().transitionFrame, -1);
}

// A whole game: every piece picked from the tray and dropped on its place, to the applause.
TEST_F(Play, AWholeGameEndsInApplause) {
  std::vector<std::string> lastDrop;
  for (int n = 0; n < 108; ++n) {
    const int i = PieceInSlot(0);
    ASSERT_GE(i, 0) << n;
    ASSERT_EQ(PickUp(i), std::vector<std::string>{Played(media::kSoundPickUp)}) << n;
    const auto [cx, cy] = PlaceCentre(i);
    lastDrop = DropAt(cx, cy);
    ASSERT_EQ(S().piecesLeft, 107 - n);
    Move(-50, -50);
    Frames(16);  // let the tray glide up
  }
  EXPECT_EQ(lastDrop, std::vector<std::string>{Played(media::kSoundApplause)});
  // The completion caption replaces the lower strip (looked at without the sparks over it).
  S().particlesOn = false;
  ClearParticles(S().particles);
  Frame();
  EXPECT_TRUE(Shows(form.Layout(item::kCompletionCaption), place::kCompletionCaption.x,
                    place::kCompletionCaption.y));
}

}  // namespace
}  // namespace tamsor::testing
