// held_draws.h: a frame's draws held back until the frame is shown. A still screen (the menu with
// the pointer away, the about screen) asks every frame for exactly the draws of the frame
// before: the same items, unchanged, in the same places. When every one of them only puts the
// item's own pixels down (a copy, keyed or not, turned or not, or an opaque blend), or the
// first covers the whole surface with an opaque picture (a background), their pixels are the
// ones the surface holds already, so they are not done again and the surface keeps its picture
// number: whoever shows it knows without looking that nothing changed.
//
// Doing such a list twice gives what doing it once gives: each pixel ends as the last draw
// that covers it put it, whatever it was before; under a background nothing of before is left
// at all. Draws that mix with what is there (the sparks' adding, a part-transparent blend) on
// a screen without a background make every frame of theirs drawn.
//
// A frame on a background that differs from the last only in some of its draws (a game: the
// tray's rocking pieces, the held piece, the sparks) is done only where those draws reach: every
// draw of the frame, in order, into each such part, the draws the frame begins with taken done
// from a base kept while they stay the same. Outside the parts each pixel is covered by the
// same draws, in the same order, as in the last frame. The parts go in whole, and the surface
// says where they are, so the shown picture takes them without comparing.
#pragma once

#include <cstdint>
#include <vector>

#include "media/image.h"
#include "media/surface.h"

namespace tamsor::media {

// Does `call` on `dest` (the surface must not be holding draws).
void Draw(const DrawCall& call, Surface& dest);

class HeldDraws {
 public:
  // Room for the busiest frame's draws (a game with every piece in the tray, the sparks and
  // the toolbar), so that holding them allocates nothing.
  static constexpr std::size_t kRoom = 1024;
  HeldDraws();

  // The drawing operations on `dest` add their calls here from now until Finish.
  void Begin(Surface& dest);
  // Called by a drawing operation on the surface that is holding.
  void Hold(const DrawCall& call) { frame_.push_back(call); }
  // How the last Finish went (for the benchmarks and tests).
  enum class Done { kNothing, kParts, kWhole };
  Done LastDone() const { return lastDone_; }
  // How many times the base was made (for the tests).
  std::uint64_t BaseMade() const { return baseMade_; }
  // The rectangles the last frame done in parts was drawn in (for the benchmarks and tests).
  const std::vector<Rect>& LastDrawn() const { return drawn_; }
  // Stops holding and does the frame's draws on the surface, or none when they repeat the last
  // frame's on a surface that still holds that frame's picture. True when they were done. The
  // display calls it when the frame presents; after that, or on a surface that is not holding
  // for this, it does nothing.
  bool Finish(Surface& dest);

 private:
  // Does the frame only in the parts where it differs from the last; false (nothing done) when
  // that is not known to be exact or would not be cheaper.
  bool DrawParts(Surface& dest);
  // How many of the frame's first draws the base holds done (0: none), after making it again
  // of the first `first` draws when it held others.
  std::size_t BaseFor(Surface& dest, std::size_t first);
  // Adds the frame's calls to the surface's log, if it keeps one, when they were left undone
  // or done in parts.
  void LogUndrawn(Surface& dest) const;

  std::vector<DrawCall> frame_;
  std::vector<DrawCall> last_;
  // Where each call of the frame and of the last frame may draw (found while their items
  // were alive: the last frame's may be gone).
  std::vector<Rect> frameReach_;
  std::vector<Rect> lastReach_;
  // Where the draws between those both frames begin and end with reach, of either frame, when
  // they are not the same draw at the same place in both.
  std::vector<Rect> changing_;
  // The tiles the frame's differing draws reach, the runs of them (TileRuns) that are drawn,
  // the surface each run is drawn on, and the rectangles drawn (each a run cut to the draws
  // that differ in it), which are the surface's parts.
  std::vector<std::uint8_t> tiles_;
  std::vector<Rect> runs_;
  Surface part_;
  std::vector<Rect> drawn_;
  // The base: the pixels of the draws a game's frames begin with (its background, the board,
  // the placed pieces, the panels), done once while they stay the same; a part takes them from
  // here instead of drawing them again.
  Surface base_;
  std::vector<DrawCall> baseCalls_;
  std::uint64_t baseMade_ = 0;
  Done lastDone_ = Done::kNothing;
  // The surface's picture number after the last draws were done (0: none yet).
  std::uint64_t lastPicture_ = 0;
};

// What a drawing operation does first when its surface holds or logs draws: true when the
// surface holds the call, and nothing is to be drawn now.
inline bool HoldOrLog(Surface& dest, const DrawCall& call) {
  if (dest.held != nullptr) {
    dest.held->Hold(call);
    return true;
  }
  dest.drawLog->push_back(call);
  return false;
}

}  // namespace tamsor::media
