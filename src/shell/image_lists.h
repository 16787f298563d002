// image_lists.h: the game's four image lists by name: their files, every item of each and the
// patterns the screens pick. The art generator paints exactly these items (tools/gen_data),
// docs/art.md describes each one.
#pragma once

namespace tamsor {

// The files the form loads at start, in ./data.
inline constexpr const char* kLayoutFile = "layout.dxg";
inline constexpr const char* kPuzzle0File = "puzzle0.dxg";
inline constexpr const char* kPuzzle1File = "puzzle1.dxg";
inline constexpr const char* kParticlesFile = "Particles.dxg";

namespace item {

// layout.dxg: the interface.
enum Layout : int {
  kBackground = 0,
  // The tray's arrows and the scroller's thumb come in three looks each (see Look).
  kUpArrow = 1,
  kDownArrow = 4,
  kThumb = 7,
  kGameFrame = 10,
  kToolHighlight = 11,
  kAidMarker = 12,  // the placing aid is armed
  kOffMarker = 13,  // a switch is off
  kLowerStrip = 14,
  kSidePanel = 15,
  kMenuPanel = 16,
  kMenuBar = 17,
  kSelectionFrame0 = 18,  // around picture 0's thumbnail
  kSelectionFrame1 = 19,
  kExitButtonLit = 20,
  kAboutButtonLit = 21,
  kPlayButtonLit = 22,
  kShutterTile = 23,
  kAboutPanel = 24,
  kBackButton = 25,
  kBackButtonLit = 26,
  kToolCaptions = 27,  // one pattern per toolbar button (ToolbarButton - 1)
  kCompletionCaption = 28,
  kIntroCaptions = 29,  // two patterns (IntroCaption)
  kIntroPlate = 30,
};
inline constexpr int kLayoutCount = 31;

// The three looks of the arrows and the thumb: an item plus the look is the one drawn. The
// arrow and thumb states of the game (upArrowState, downArrowState, thumbState) are looks.
enum Look : int {
  kIdle = 0,
  kHover = 1,
  kPressed = 2,  // the thumb: dragged
};
inline constexpr int kLookCount = 3;

// puzzle0.dxg and puzzle1.dxg: one picture each.
enum Puzzle : int {
  kPieces = 0,  // one pattern per piece, by the piece's index
  kHint = 1,
  kSpare = 2,  // never drawn
  kThumbnail = 3,
  kCaption = 4,
};
inline constexpr int kPuzzleCount = 5;

// Particles.dxg: the sparks.
enum Spark : int {
  kWarmSpark = 0,   // the held piece's trail and the burst of a placed piece
  kWhiteSpark = 1,  // never drawn
  kCoolSpark = 2,   // the band rising under the board
};
inline constexpr int kSparkCount = 3;

}  // namespace item

namespace pattern {

// The two captions of the intro, in kIntroCaptions.
enum IntroCaption : int {
  kGameTitle = 0,
  kStudioLine = 1,
};

}  // namespace pattern

}  // namespace tamsor
