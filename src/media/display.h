// display.h: the window's drawing surface and its presentation, plus the few other services
// the form needs from the platform (closing, error boxes, the clock for seeding).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/image.h"
#include "media/surface.h"

namespace tamsor::media {

class Display {
 public:
  virtual ~Display() = default;
  // The back surface: every drawing operation writes here. It keeps its content between
  // frames; only creation, resizing and restoring clear it.
  virtual Surface& BackSurface() = 0;
  // Shows the back surface in the window, paced by the display; never fails.
  virtual void PresentFrame() = 0;
  // True once the display has started and until it is taken down.
  virtual bool Running() const = 0;
  // Lists attached here are prepared for drawing when the display starts or restores.
  void Attach(ImageList* list) { lists_.push_back(list); }

 protected:
  void PrepareLists(bool prepared) {
    for (ImageList* list : lists_) list->Prepare(prepared);
  }

 private:
  std::vector<ImageList*> lists_;
};

// Message boxes titled "Tamsor Game 2004" (the text also goes to stderr).
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  // An error of something the player just did (a dropped file, a saved picture): told every
  // time, however often the same text comes. A frame's errors go through media::ErrorBoxes,
  // which tells each text once.
  virtual void ShowError(const std::string& boxText) = 0;
};

// The clock the game seeds its generator from at every shuffle.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t Now() = 0;
};

}  // namespace tamsor::media
