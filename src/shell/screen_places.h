// screen_places.h: where everything is on the 800 x 600 screen: every draw position, every
// area the player can point at, the tray's geometry and the spark bands. The screens, the art
// generator, the review sheets, the benchmarks, the soak and the tests all read them here, so
// moving a button is one edit and the art follows.
#pragma once

#include "media/display.h"
#include "media/image.h"
#include "media/surface.h"
#include "shell/hit_area.h"
#include "shell/image_lists.h"

namespace tamsor {

struct Point {
  int x;
  int y;
};

// The screen everything is placed on (media/display.h).
using media::kScreenHeight;
using media::kScreenWidth;

namespace place {

// The background and the game frame cover the whole screen from its corner.
inline constexpr Point kScreenCorner{0, 0};

// ---- the intro ----
inline constexpr Point kIntroPlate{250, 200};
// The caption is blended over the plate, stretched to this rectangle (its own size).
inline constexpr media::Rect kIntroCaption{250, 200, 550, 252};

// ---- the menu ----
inline constexpr Point kMenuPanel{40, 60};
inline constexpr Point kSidePanel{604, 0};  // also on the about screen
inline constexpr Point kThumbnail0{58, 76};
inline constexpr Point kThumbnail1{352, 289};
inline constexpr Point kCaption0{360, 86};  // the puzzles' captions beside their thumbnails
inline constexpr Point kCaption1{200, 395};
inline constexpr Point kSelectionFrame0{33, 50};
inline constexpr Point kSelectionFrame1{326, 266};
inline constexpr Point kMenuBar{70, 521};
// Pressing on a thumbnail chooses its picture.
inline constexpr HitArea kPicture0Area{55, 72, 306, 262};
inline constexpr HitArea kPicture1Area{349, 286, 600, 474};

// The bar's three buttons: where each is drawn lit, and the area that lights and presses it.
struct MenuButton {
  Point lit;
  HitArea area;
};
inline constexpr MenuButton kExitButton{{89, 536}, {89, 536, 246, 581}};
inline constexpr MenuButton kAboutButton{{255, 536}, {256, 536, 412, 581}};
inline constexpr MenuButton kPlayButton{{419, 536}, {420, 536, 577, 581}};

// ---- the about screen ----
inline constexpr Point kAboutPanel{45, 48};
inline constexpr Point kBackButton{24, 520};
// It overlaps the menu's exit button: a press here still held when the menu opens leaves.
inline constexpr HitArea kBackButtonArea{25, 535, 120, 570};

// ---- the game screen ----
inline constexpr Point kLowerStrip{0, 520};
inline constexpr Point kCompletionCaption{74, 511};
inline constexpr Point kHint{31, 47};

// The toolbar: six buttons in one row, pointed at while the cursor is strictly between
// y 5 and 31 and strictly inside a button's x range.
inline constexpr int kToolbarTop = 5;
inline constexpr int kToolbarBottom = 31;
struct ToolButton {
  int left;  // strict x range
  int right;
  int highlightX;  // where its highlight is drawn
  int markerX;     // where its marker is drawn (0: the menu button has none)
};
// clickedButton: 0 none, else the button's place in the toolbar counted from 1.
enum ToolbarButton : int {
  kMenuButton = 1,
  kAidButton = 2,
  kHintButton = 3,
  kMusicButton = 4,
  kSparksButton = 5,
  kRockingButton = 6,
};
inline constexpr int kToolButtonCount = 6;
inline constexpr ToolButton kToolbar[kToolButtonCount] = {
    {42, 70, 47, 0},       // back to the menu
    {69, 98, 74, 84},      // the placing aid: the armed marker
    {97, 126, 102, 113},   // the hint picture: the off marker, and so on
    {125, 155, 131, 142},  // the music
    {154, 186, 162, 173},  // the sparks
    {185, 217, 194, 205},  // the rocking
};
constexpr const ToolButton& ToolAt(ToolbarButton button) { return kToolbar[button - 1]; }
inline constexpr int kToolHighlightY = 10;
inline constexpr int kMarkerY = 20;
inline constexpr Point kToolCaption{248, 15};

// The board: 12 x 9 cells of 50 pixels. A piece's image is 90 x 90, its cell in the middle
// with a 20-pixel margin for the tabs, so the images of the top-left piece start at
// (kBoardLeft, kBoardTop) and the cells at (kBoardLeft + 20, kBoardTop + 20).
inline constexpr int kBoardColumns = 12;
inline constexpr int kBoardRows = 9;
inline constexpr int kBoardLeft = 10;
inline constexpr int kBoardTop = 25;
inline constexpr int kCellSize = 50;
inline constexpr int kPieceSize = 90;
inline constexpr int kPieceMargin = (kPieceSize - kCellSize) / 2;
// A dropped piece snaps in when its image's corner lies strictly within this of its place in
// both directions.
inline constexpr int kSnapTolerance = 20;

// The tray: slots alternate between two columns down a strip, at a fixed pitch; y is tray y
// (screen y plus the tray offset).
inline constexpr int kLeftColumnX = 700;
inline constexpr int kRightColumnX = 740;
inline constexpr int kFirstSlotY = 80;
inline constexpr int kSlotPitch = 75;
// A press strictly within this of a tray piece's centre in both directions picks it up.
inline constexpr int kPickTolerance = 20;
// A tray piece shows while its centre's screen y lies strictly between these.
inline constexpr int kTrayWindowTop = 20;
inline constexpr int kTrayWindowBottom = 520;
// Gliding into a new slot: pixels per frame up, and across.
inline constexpr int kGlideUp = 5;
inline constexpr int kGlideAcross = 3;

// The tray's arrows and the scroller's thumb.
inline constexpr Point kUpArrow{656, 0};
inline constexpr Point kDownArrow{656, 504};
inline constexpr HitArea kUpArrowArea{656, 0, 801, 38};
inline constexpr HitArea kDownArrowArea{656, 504, 801, 542};
inline constexpr int kThumbX = 641;
inline constexpr int kThumbTop = 35;      // thumbPos runs from here...
inline constexpr int kThumbBottom = 465;  // ...to here
inline constexpr int kThumbHeight = 45;
// The thumb is pointed at strictly between these x and within its height.
inline constexpr int kThumbAreaLeft = 642;
inline constexpr int kThumbAreaRight = 657;
// The tray offset is (thumbPos - kThumbTop) * slots * kSlotPitch / kTrayScrollDivisor.
inline constexpr int kTrayScrollDivisor = 455;

// ---- sparks ----
inline constexpr int kSparkSize = 30;
// Where new sparks appear, how fast they may move, which image they use, how many come at
// once and how much they fade a frame.
struct SparkSource {
  int spread;
  int image;
  int count;
  int fade;
};
// The band under the board: one spark a frame anywhere in it.
inline constexpr HitArea kSparkBand{70, 535, 470, 560};
inline constexpr SparkSource kBandSparks{1, item::kCoolSpark, 1, 20};
// The trail of a dragged piece: one a frame in the square up and left of the cursor.
inline constexpr int kTrailBox = 20;
inline constexpr SparkSource kTrailSparks{1, item::kWarmSpark, 1, 20};
// A placed piece bursts from the middle of its cell.
inline constexpr int kBurstFrom = 20;  // offsets from the image's corner
inline constexpr int kBurstTo = 40;
inline constexpr SparkSource kBurstSparks{3, item::kWarmSpark, 8, 10};

// ---- the shutter ----
// Rows of square tiles close from the top and the bottom edge at once; row i covers y
// kShutterTile * i and its mirror kShutterMirrorY - kShutterTile * i, across the whole width.
inline constexpr int kShutterTile = 50;
inline constexpr int kShutterMirrorY = kScreenHeight - kShutterTile;
inline constexpr int kShutterRowsToCover = kScreenHeight / kShutterTile / 2;  // 6 rows of each

}  // namespace place

// Draws pattern `pattern` of `item` with its top-left corner at `at`.
inline void DrawAt(const media::ImageItem& item, media::Surface& dest, Point at, int pattern = 0) {
  item.DrawImage(dest, at.x, at.y, pattern);
}

}  // namespace tamsor
