// game_state.h: everything the game remembers, in one object owned by the form.
//
// Every field starts at zero; FormCreate and initGame set the starting values. A test that
// makes a new form starts from a fresh game.
#pragma once

#include <cstdint>

#include "particles/particles.h"
#include "play/pieces.h"
#include "shell/random.h"

namespace tamsor {

// Values of `screen`.
enum Screen : std::int32_t {
  kScreenNone = 0,  // before FormCreate: no screen runs
  kScreenMenu = 1,
  kScreenGame = 2,
  kScreenAbout = 3,
  kScreenIntroFadeIn1 = 4,
  kScreenIntroFadeOut1 = 5,
  kScreenIntroFadeIn2 = 6,
  kScreenIntroFadeOut2 = 7,
};

// What a transition does when the shutter is closed.
enum TransitionAction : std::int32_t {
  kActionClose = 0,
  kActionMenu = 1,
  kActionNewGame = 2,
  kActionAbout = 3,
};

struct GameState {
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;
  bool mouseDown = false;
  bool holding = false;
  std::int32_t heldSlotY = 0;
  std::int32_t trayOffset = 0;
  std::int32_t thumbGrab = 0;
  std::int32_t thumbState = 0;
  std::int32_t thumbPos = 0;
  double thumbPosF = 0.0;
  std::int32_t piecesLeft = 0;
  std::int32_t pieceCount = 0;
  std::int32_t upArrowState = 0;
  std::int32_t downArrowState = 0;
  std::int32_t clickedButton = 0;
  std::int32_t hoverButtonX = 0;
  bool menuRequested = false;
  bool autoPlace = false;
  bool showHint = false;
  bool musicOn = false;
  bool particlesOn = false;
  bool wobbleOn = false;
  std::int32_t framesSinceClick = 0;
  std::int32_t clickDelay = 0;
  Screen screen = kScreenNone;
  std::int32_t puzzleChoice = 0;
  std::int32_t transitionFrame = 0;
  std::int32_t transitionRows = 0;
  std::int32_t transitionAction = 0;
  std::int32_t introAlpha = 0;

  // Set by a release that lets go of a held piece; the next game frame drops that piece even
  // if a new press came before it, so there is never more than one piece held.
  bool dropPending = false;
  // A press and its release both came before the last frame: that frame ran with the button
  // down, and the release is applied at the start of the next one.
  bool releaseHeldBack = false;

  PieceTable pieces{};
  ParticlePool particles{};
  RandomGenerator random;
};

}  // namespace tamsor
