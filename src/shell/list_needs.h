// list_needs.h: what each image list must hold for the screens that draw it, taken from the
// catalogue: its items, and for the items whose patterns the screens pick, at least that many
// patterns (and the size the board's geometry is built on, for the pieces). A list of the
// player's that lacks any of it is not used (TForm1::FormCreate).
#pragma once

#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor {

struct PatternNeed {
  int item;
  int patterns;  // at least
  int size;      // each pattern this many pixels square; 0: any size
};

struct ListNeeds {
  const char* file;
  const char* kind;  // for the player: "a puzzle list"
  int items;
  PatternNeed patterns[2];  // unused rows have patterns 0
};

inline constexpr PatternNeed kPiecesNeed{item::kPieces, place::kBoardColumns* place::kBoardRows,
                                         place::kPieceSize};
inline constexpr ListNeeds kLayoutNeeds{kLayoutFile,
                                        "the layout list",
                                        item::kLayoutCount,
                                        {{item::kToolCaptions, place::kToolButtonCount, 0},
                                         {item::kIntroCaptions, pattern::kStudioLine + 1, 0}}};
inline constexpr ListNeeds kPuzzle0Needs{
    kPuzzle0File, "a puzzle list", item::kPuzzleCount, {kPiecesNeed, {}}};
inline constexpr ListNeeds kPuzzle1Needs{
    kPuzzle1File, "a puzzle list", item::kPuzzleCount, {kPiecesNeed, {}}};
inline constexpr ListNeeds kParticlesNeeds{
    kParticlesFile, "the sparks list", item::kSparkCount, {}};

}  // namespace tamsor
