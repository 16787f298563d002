// snapshot.h: a running game kept as bytes and put back: everything that decides the frames
// after it (the screen, the game state, the piece table, the sparks, the random generator, the
// shutter, the toolbar switches, what is held, the music's switch, which picture the game is
// of, the count of frames run), with the fingerprint of the four image lists it was taken
// with. docs/snapshot.md lays out the bytes.
//
// Not in it: the back surface (every screen but the intro draws its whole background each
// frame, and the intro draws only on a black screen, which a restore gives it) and what the
// platform keeps (the cursor, held keys, focus, the clock, the sounds playing).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "shell/game_state.h"

namespace tamsor {

class RunningGame;
class TForm1;

// The version the game writes and the only one it reads.
inline constexpr std::uint32_t kSnapshotVersion = 1;
// The size of every snapshot of this version, in bytes.
extern const std::size_t kSnapshotSize;

// The fingerprint of the four image lists (layout, puzzle 0, puzzle 1, sparks): the CRC-32
// of each list's content as decoded (item count, sizes, pattern settings, key colour, pixels).
using ListsFingerprint = std::array<std::uint32_t, 4>;
// Worked out from the form's lists as they are now (tens of milliseconds for the game's own
// lists); TForm1::Fingerprint keeps it.
ListsFingerprint ComputeListsFingerprint(const TForm1& form);

// The bytes of the running game's snapshot (after the last frame run).
std::vector<std::uint8_t> TakeSnapshot(const RunningGame& game);

// Puts the snapshot's state in place of the running game's, whole; throws media::GameError
// with the reason (no file name) when it cannot be used, and then changes nothing. A snapshot
// is used only when taken with the same lists and when every field is one the game can run
// on. Outside any frame it also clears the back surface and stops the music, and starts the
// music again when the snapshot's game plays it.
void RestoreSnapshot(RunningGame& game, std::span<const std::uint8_t> bytes);

// A game is on: the game screen (not yet finished, not leaving through the menu button),
// or the shutter closing/opening into a new game. The desktop and the page keep a
// snapshot only while this holds.
bool GameOn(const GameState& s);

}  // namespace tamsor
