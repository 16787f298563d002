// soak_places.h: the screen's places as the soak's player and its rule checker see them: the
// hit areas with every bound strict, the board's size, the tray's columns and slots.
#pragma once

#include "shell/screen_places.h"

namespace tamsor::soak {

// A rectangle on the screen; its bounds lie outside, as with every hit area of the game.
struct Area {
  int left, top, right, bottom;
};

// The screens' hit areas as a player sees them (every bound strict).
constexpr Area AreaOf(const HitArea& a) { return {a.left, a.top, a.right, a.bottom}; }
inline constexpr Area kPicture0 = AreaOf(place::kPicture0Area);
inline constexpr Area kPicture1 = AreaOf(place::kPicture1Area);
inline constexpr Area kExitButton = AreaOf(place::kExitButton.area);
inline constexpr Area kAboutButton = AreaOf(place::kAboutButton.area);
inline constexpr Area kPlayButton = AreaOf(place::kPlayButton.area);
inline constexpr Area kBackButton = AreaOf(place::kBackButtonArea);
inline constexpr Area kUpArrow = AreaOf(place::kUpArrowArea);
inline constexpr Area kDownArrow = AreaOf(place::kDownArrowArea);
// Toolbar buttons 1 to 6: their x ranges across the toolbar's band.
constexpr Area ToolbarArea(int k) {
  return {place::kToolbar[k].left, place::kToolbarTop, place::kToolbar[k].right,
          place::kToolbarBottom};
}
inline constexpr Area kToolbar[place::kToolButtonCount] = {
    ToolbarArea(0), ToolbarArea(1), ToolbarArea(2), ToolbarArea(3), ToolbarArea(4), ToolbarArea(5)};

inline constexpr int kPiecesInGame = place::kBoardColumns * place::kBoardRows;
// A held piece hangs with its image centred on the cursor.
inline constexpr int kHalf = place::kPieceSize / 2;
// The last pixel inside the pick-up and the snap boxes, and the first outside the snap box.
inline constexpr int kPickReach = place::kPickTolerance - 1;
inline constexpr int kSnapReach = place::kSnapTolerance - 1;
// The tray's columns, and where a piece gliding right comes to rest (x steps by 3).
inline constexpr int kLeftX = place::kLeftColumnX;
inline constexpr int kRightX = place::kRightColumnX;
inline constexpr int kRightRestX = kRightX + 2;
// A slot's centre in tray y.
constexpr int SlotY(int slot) { return place::kFirstSlotY + place::kSlotPitch * slot; }

}  // namespace tamsor::soak
