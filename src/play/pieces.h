// pieces.h: the piece table of a puzzle.
#pragma once

#include <array>
#include <cstdint>

namespace tamsor {

// Where a piece is.
enum PieceState : std::int32_t {
  kNoPiece = 0,
  kInTray = 1,
  kHeld = 2,
  kPlaced = 3,
};

struct TPiece {
  PieceState state = kNoPiece;
  std::int32_t x = 0;        // centre in the tray, screen x
  std::int32_t y = 0;        // centre in the tray, tray y
  std::int32_t targetX = 0;  // the slot's centre: the left or the right column
  std::int32_t targetY = 0;  // the slot's centre in tray y: first slot + pitch * slot
  std::int32_t boardX = 0;   // top-left corner of the piece's image on the board
  std::int32_t boardY = 0;
  std::int32_t angle = 0;  // rocking angle, -5..5, in 256ths of a turn
  std::int32_t spin = 0;   // +1 or -1
};

// The table has room for 121 pieces; a game uses 108 and the rest stay empty.
inline constexpr int kPieceTableSize = 121;
using PieceTable = std::array<TPiece, kPieceTableSize>;

}  // namespace tamsor
