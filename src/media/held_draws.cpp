// held_draws.cpp: doing a held frame's draws, or seeing that they are done already.
#include "media/held_draws.h"

#include <algorithm>
#include <utility>

namespace tamsor::media {

namespace {

// True when the call puts down only the item's own pixels, whatever the surface held there.
bool Overwrites(const DrawCall& call) {
  switch (call.kind) {
    case DrawCall::kCopy:
    case DrawCall::kRotated: return true;
    case DrawCall::kAlpha: return call.alpha <= 0 || call.alpha >= 255;
    case DrawCall::kAdd: return call.alpha <= 0;
  }
  return false;
}

}  // namespace

void Draw(const DrawCall& call, Surface& dest) {
  const ImageItem& item = *call.item;
  switch (call.kind) {
    case DrawCall::kCopy: item.DrawImage(dest, call.x, call.y, call.pattern); break;
    case DrawCall::kAdd: item.DrawImageAdd(dest, call.rect, call.pattern, call.alpha); break;
    case DrawCall::kAlpha: item.DrawImageAlpha(dest, call.rect, call.pattern, call.alpha); break;
    case DrawCall::kRotated:
      item.DrawImageRotated(dest, call.x, call.y, call.width, call.height, call.pattern,
                            call.centerX, call.centerY, call.angle);
      break;
  }
}

HeldDraws::HeldDraws() {
  frame_.reserve(kRoom);
  last_.reserve(kRoom);
}

void HeldDraws::Begin(Surface& dest) {
  frame_.clear();
  dest.held = this;
}

bool HeldDraws::Finish(Surface& dest) {
  // Done already (the frame was presented) or never begun.
  if (dest.held != this) return false;
  dest.held = nullptr;
  const bool repeated = lastPicture_ != 0 && dest.picture == lastPicture_ && frame_ == last_ &&
                        std::all_of(frame_.begin(), frame_.end(), Overwrites);
  if (repeated) {
    // Not done, but asked for: a surface that logs its draws gets them as if they were.
    if (dest.drawLog != nullptr)
      dest.drawLog->insert(dest.drawLog->end(), frame_.begin(), frame_.end());
    return false;
  }
  for (const DrawCall& call : frame_) Draw(call, dest);
  dest.picture = NewStamp();
  lastPicture_ = dest.picture;
  std::swap(frame_, last_);
  frame_.clear();
  return true;
}

}  // namespace tamsor::media
