// held_draws.h: a frame's draws held back until the frame ends. A still screen (the menu with
// the pointer away, the about screen) asks every frame for exactly the draws of the frame
// before: the same items, unchanged, in the same places. When every one of them only puts the
// item's own pixels down (a copy, keyed or not, turned or not, or an opaque blend) their pixels
// are the ones the surface holds already, so they are not done again and the surface keeps
// its picture number: whoever shows it knows without looking that nothing changed.
//
// Doing such a list twice gives what doing it once gives: each pixel ends as the last draw
// that covers it put it, whatever it was before. Draws that mix with what is there (the
// sparks' adding, a part-transparent blend) make every frame of theirs drawn.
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
  // Stops holding and does the frame's draws on the surface, or none when they repeat the last
  // frame's on a surface that still holds that frame's picture. True when they were done. The
  // display calls it when the frame presents; after that, or on a surface that is not holding
  // for this, it does nothing.
  bool Finish(Surface& dest);

 private:
  std::vector<DrawCall> frame_;
  std::vector<DrawCall> last_;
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
