// display.h: the game's screen and its name, the back surface and its presentation, and the
// two other services the game needs from its platform: where errors go, and the clock the
// shuffle seeds from. (Input is in input.h, sound in sound.h.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/held_draws.h"
#include "media/image.h"
#include "media/surface.h"

namespace tamsor::media {

// The game's screen, the back surface every frame draws on: the window's client area, the
// page's canvas, the simulator's shots and the saved pictures.
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
// The game's name on its window, its error boxes and its artwork.
inline constexpr char kGameTitle[] = "Tamsor Game 2004";

class Display {
 public:
  virtual ~Display() = default;
  // The back surface: every drawing operation writes here. It keeps its content between
  // frames; only creation, resizing and restoring clear it.
  virtual Surface& BackSurface() = 0;
  // Shows the back surface (the desktop: in the window, paced by the display; the page: at the
  // browser's next refresh; headless: only counted); never fails. A frame's held draws are
  // done first, so what is shown is the frame's whole picture (held_draws.h).
  void PresentFrame() {
    Surface& back = BackSurface();
    if (back.held != nullptr) {
      BeforeWrites();
      back.held->Finish(back);
    }
    Present();
  }
  // Makes the back surface safe to write now: a display that keeps it in memory its server
  // takes the picture from waits until the last one is taken. PresentFrame calls it before a
  // frame's held draws; whoever writes the surface directly between frames calls it first.
  virtual void BeforeWrites() {}
  // True once the display has started and until it is taken down.
  virtual bool Running() const = 0;
  // Lists attached here are prepared for drawing when the display starts or restores.
  void Attach(ImageList* list) { lists_.push_back(list); }

 protected:
  // PresentFrame's own work, on each platform.
  virtual void Present() = 0;
  void PrepareLists(bool prepared) {
    for (ImageList* list : lists_) list->Prepare(prepared);
  }

 private:
  std::vector<ImageList*> lists_;
};

// Where an error's text goes: a box over the game and the error stream (ErrorBoxes in
// error_boxes.h on every platform; tests record the texts).
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  // An error of something the player just did (a dropped file, a saved picture): told every
  // time, however often the same text comes.
  virtual void ShowError(const std::string& boxText) = 0;
  // An error in a frame or at start-up. It comes back at every frame, so a reporter may tell
  // each text once (media::ErrorBoxes does); by default it is told like any other.
  virtual void ShowFrameError(const std::string& boxText) { ShowError(boxText); }
};

// The clock the game seeds its generator from at every shuffle.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t Now() = 0;
};

}  // namespace tamsor::media
