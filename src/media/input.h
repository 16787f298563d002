// input.h: what the player did since the last frame, gathered by the platform into one record
// that the frame routine takes at its start. Nothing reaches the game between frames.
#pragma once

namespace tamsor::media {

// One frame's input. The mouse buttons come as three flags rather than a list: within one gap
// between frames a release that follows a press is held back and a later press cancels it, so
// only these three facts of any order of presses and releases change what the game does.
struct FrameInput {
  // The cursor in client coordinates, unclamped (negative or beyond the surface outside the
  // window); when the platform cannot say where it is, the last position stands.
  bool cursorKnown = false;
  int cursorX = 0;
  int cursorY = 0;
  // A game button (left, right or middle) came up before any went down.
  bool releaseBeforePress = false;
  // A game button went down.
  bool press = false;
  // The last press was followed by a release, all before this frame.
  bool releaseAfterPress = false;
  // Scroll-up (K, Up, keypad 8) and scroll-down (J, Down, keypad 2) held now.
  bool scrollUp = false;
  bool scrollDown = false;
  // The game's window has the keyboard; the scroll keys count only then.
  bool focused = true;

  // Adds a press or a release to the record, in the order they happened.
  void AddPress() {
    press = true;
    releaseAfterPress = false;
  }
  void AddRelease() {
    if (press) {
      releaseAfterPress = true;
    } else {
      releaseBeforePress = true;
    }
  }
  // Clears the button edges once the frame has taken them; levels and the cursor stay.
  void ClearEdges() {
    releaseBeforePress = false;
    press = false;
    releaseAfterPress = false;
  }
};

class Input {
 public:
  virtual ~Input() = default;
  // Everything since the last call; the frame routine calls it once, at the start of a frame.
  virtual FrameInput TakeFrameInput() = 0;
};

}  // namespace tamsor::media
