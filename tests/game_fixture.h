// game_fixture.h: a fresh game on the headless platform, run frame by frame from the build
// folder's data/.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/headless/headless.h"
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor::testing {

// A sound call as the frame's record of them holds it.
inline std::string Played(media::SoundIndex sound) {
  return headless::RecordingSoundBank::PlayCall(sound);
}
inline std::string Stopped(media::SoundIndex sound) {
  return headless::RecordingSoundBank::StopCall(sound);
}
// A tray slot's centre in tray y.
constexpr int SlotY(int slot) { return place::kFirstSlotY + place::kSlotPitch * slot; }

class GameFixture : public ::testing::Test {
 protected:
  GameFixture() : form(Platform{display, sound, input, clock}) {}

  void SetUp() override {
    form.FormCreate();
    display.Start();
  }

  // Runs one frame and returns the sound calls it made.
  std::vector<std::string> Frame() {
    sound.Clear();
    form.Timer1Timer();
    return sound.Calls();
  }
  // Runs n frames; returns every sound call they made.
  std::vector<std::string> Frames(int n) {
    std::vector<std::string> all;
    for (int i = 0; i < n; ++i) {
      for (const std::string& c : Frame()) all.push_back(c);
    }
    return all;
  }
  void Move(int x, int y) { input.MoveTo(x, y); }
  void Press() { input.Press(); }
  void Release() { input.Release(); }

  // Puts the game straight into a new game with the menu's current choice (the shutter's
  // midpoint does the same).
  void NewGame(std::uint64_t seed = 1) {
    clock.Set(seed);
    form.initGame();
  }
  // The record standing in tray slot k (by its target), or -1.
  int PieceInSlot(int k) const {
    for (int i = 0; i < kPieceTableSize; ++i) {
      const TPiece& p = S().pieces[i];
      if ((p.state == kInTray || p.state == kHeld) && p.targetY == SlotY(k)) return i;
    }
    return -1;
  }

  GameState& S() { return form.State(); }
  const GameState& S() const { return form.State(); }
  std::uint32_t Pixel(int x, int y) { return display.BackSurface().At(x, y); }
  // Whether the back surface shows pattern 0 of `item` at (x, y): every drawn (not
  // colour-keyed) pixel in rows [rowFrom, rowTo) of the item that lies on the surface.
  bool Shows(const media::ImageItem& item, int x, int y, int rowFrom = 0, int rowTo = 1 << 30) {
    const media::Surface& back = display.BackSurface();
    for (int v = rowFrom; v < std::min(rowTo, item.PatternHeight()); ++v) {
      for (int u = 0; u < item.PatternWidth(); ++u) {
        const std::uint32_t p = item.pixels[static_cast<std::size_t>(v) * item.width + u];
        if (item.transparent && p == item.transparentColor) continue;
        if (x + u < 0 || y + v < 0 || x + u >= back.width || y + v >= back.height) continue;
        if (back.At(x + u, y + v) != p) return false;
      }
    }
    return true;
  }

  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  TForm1 form;
};

}  // namespace tamsor::testing
