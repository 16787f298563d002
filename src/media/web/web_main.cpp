// web_main.cpp: the game on a page: the form and its components over the browser, and the
// entry points the page's script calls (start-up, each animation frame, pointer, keys, focus).
//
// The page owns the event loop: it fetches the four image lists into ./data, calls
// tamsor_start once, then tamsor_animation_frame at every display refresh. Everything the
// game shows, plays or reports goes back to the page through the few functions below.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "drop/picture_drop.h"
#include "media/display.h"
#include "media/dxg.h"
#include "media/error_boxes.h"
#include "media/game_error.h"
#include "media/shown_picture.h"
#include "media/sound.h"
#include "media/web/frame_ticker.h"
#include "media/web/page_keeper.h"
#include "media/web/web_input.h"
#include "shell/image_lists.h"
#include "shell/running_game.h"
#include "shell/screen_places.h"
#include "shell/snapshot.h"

// ---- the page's side (web/tamsor.js provides these on Module) ----

// Puts the rectangle at (`x`, `y`), `w` x `h`, of the `width` x `height` RGBA pixels at `rgba`
// on the canvas; all of them when the canvas is new or has another size.
EM_JS(void, tamsor_js_present,
      (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h),
      { Module.tamsorPresent(rgba, width, height, x, y, w, h); });
// Sound calls carry the number of the frame that makes them, for the page's record.
EM_JS(void, tamsor_js_play, (int index, double frame), { Module.tamsorPlay(index, frame); });
EM_JS(void, tamsor_js_stop, (int index, double frame), { Module.tamsorStop(index, frame); });
// Shows the error box over the page with `text`.
EM_JS(void, tamsor_js_error_box, (const char* text),
      { Module.tamsorErrorBox(UTF8ToString(text)); });
// A line of the error stream: the page's console, as an error.
EM_JS(void, tamsor_js_error_line, (const char* text), { console.error(UTF8ToString(text)); });
EM_JS(double, tamsor_js_clock, (), { return Module.tamsorClock(); });

namespace tamsor::web {

namespace {

// The lists the form loads from ./data, which the page fetches there first.
constexpr std::array<const char*, 4> kListFiles = {kLayoutFile, kPuzzle0File, kPuzzle1File,
                                                   kParticlesFile};

// The canvas is the game's screen, pixel for pixel.
constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;

// The most bytes the page takes in as a stored snapshot: far more than any snapshot, far less
// than a browser's storage could hand back.
constexpr int kMaxStoredSnapshot = 1 << 20;

// The canvas: the back surface, shown when a batch of frames has run.
class WebDisplay : public media::Display {
 public:
  WebDisplay() { surface_.Reset(kWidth, kHeight); }
  void Start() {
    surface_.Reset(kWidth, kHeight);
    running_ = true;
    PrepareLists(true);
  }
  media::Surface& BackSurface() override { return surface_; }
  bool Running() const override { return running_; }

  // Copies what changed of the back surface since it was last shown to the canvas, when a
  // frame presented since the last time; nothing when nothing changed.
  void Show() {
    if (!pending_ || !running_) return;
    pending_ = false;
    const std::vector<media::Rect>& changed = shown_.Take(surface_);
    // The whole picture in the canvas's colours stays here, so the page can put all of it
    // whenever its canvas is new.
    rgba_.resize(surface_.pixels.size());
    for (const media::Rect& r : changed) media::ToCanvasBytes(surface_, r, rgba_);
    for (const media::Rect& r : changed) {
      tamsor_js_present(reinterpret_cast<const std::uint8_t*>(rgba_.data()), surface_.width,
                        surface_.height, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
  }

 protected:
  // The browser shows the canvas at its own refresh; a frame only marks it for showing.
  void Present() override { pending_ = true; }

 private:
  media::Surface surface_;
  // The picture last put on the canvas, which tells what the next one changed.
  media::ShownPicture shown_;
  std::vector<std::uint32_t> rgba_;
  bool pending_ = false;
  bool running_ = false;
};

// The sounds play on the page, through Web Audio.
class WebSoundBank : public media::SoundBank {
 public:
  // The calls come from the frame after those the game has completed.
  void Follow(const RunningGame& game) { game_ = &game; }
  void PlaySound(int index) override { tamsor_js_play(index, Frame()); }
  void StopSound(int index) override { tamsor_js_stop(index, Frame()); }

 private:
  double Frame() const { return game_ != nullptr ? static_cast<double>(game_->Frames() + 1) : 1; }
  const RunningGame* game_ = nullptr;
};

// Milliseconds since the page started, scaled to nanoseconds like the desktop's clock; a test
// sets a fixed value to repeat a deal.
class PageClock : public media::Clock {
 public:
  std::uint64_t Now() override {
    if (fixed_) return value_;
    const double ms = tamsor_js_clock();
    return ms > 0 ? static_cast<std::uint64_t>(ms * 1e6) : 0;
  }
  void Fix(std::uint64_t value) {
    fixed_ = true;
    value_ = value;
  }

 private:
  bool fixed_ = false;
  std::uint64_t value_ = 0;
};

// The whole game on the page: the platform, the running game and the frame timeline.
struct PageGame {
  PageGame() { sound.Follow(game); }
  WebDisplay display;
  WebSoundBank sound;
  WebInput input;
  PageClock clock;
  // The desktop's error boxes: each distinct text boxed once, over the page; the lines the
  // desktop writes to stderr go to the console as errors.
  media::ErrorBoxes errors{[](const std::string& text) {
                             tamsor_js_error_box(text.c_str());
                             return std::string();
                           },
                           [](const std::string& line) { tamsor_js_error_line(line.c_str()); }};
  FrameTicker ticker;
  RunningGame game{Platform{display, sound, input, clock}, errors};
  PageKeeper keeper;
  // The last snapshot taken, for the page to read; the bytes the page read from its storage,
  // for the game to restore; the reason the last restore was refused.
  std::vector<std::uint8_t> taken;
  std::vector<std::uint8_t> stored;
  std::string refusal;

  bool On() const { return GameOn(game.State()); }
  int PiecesLeft() const { return game.State().piecesLeft; }

  // Runs up to n frames while the game runs; returns how many ran.
  int Run(int n) {
    int ran = 0;
    for (; ran < n && game.Running(); ++ran) game.RunFrame();
    display.Show();
    return ran;
  }
};

// The page has one game; the entry points below reach it here.
std::unique_ptr<PageGame> game;

// Recording `index` of the game's table; null for an index out of it.
const media::Recording* RecordingAt(int index) {
  return index >= 0 && index < media::kSoundCount
             ? &media::kRecordings[static_cast<std::size_t>(index)]
             : nullptr;
}

}  // namespace

}  // namespace tamsor::web

using tamsor::web::game;
using tamsor::web::RecordingAt;

extern "C" {

// Loads the lists from ./data and starts the display. A list that cannot be loaded is
// reported in the box; the timer then stays off and no frame ever runs.
EMSCRIPTEN_KEEPALIVE void tamsor_start() {
  if (game) return;
  game = std::make_unique<tamsor::web::PageGame>();
  // The lists' fingerprint, which every snapshot carries, is worked out here while the page
  // loads (a tenth of a second in the browser), not at the first save, where a new game's
  // shutter would stall for it.
  if (game->game.Start()) game->game.Form().Fingerprint();
  game->display.Start();
}

// The page's animation frame at `nowMs` (the callback's time stamp): runs the frames due on
// the 60 Hz timeline, at most `limit` of them (a test stops at a chosen frame), and shows the
// last. Returns the number of frames run.
EMSCRIPTEN_KEEPALIVE int tamsor_animation_frame(double nowMs, int limit) {
  if (!game) return 0;
  const double micros = nowMs * 1000.0;
  const std::int64_t now = micros > 0 && micros < 9e15 ? static_cast<std::int64_t>(micros) : 0;
  const int due = game->ticker.FramesDue(now);
  return game->Run(due < limit ? due : limit);
}

// The page was hidden and is back: a new timeline, no burst of the frames it missed.
EMSCRIPTEN_KEEPALIVE void tamsor_restart_timeline() {
  if (game) game->ticker.Restart();
}

// Runs exactly `count` frames now (tests step the game frame by frame).
EMSCRIPTEN_KEEPALIVE int tamsor_step(int count) { return game ? game->Run(count) : 0; }

EMSCRIPTEN_KEEPALIVE double tamsor_frame_count() {
  return game ? static_cast<double>(game->game.Frames()) : 0;
}
EMSCRIPTEN_KEEPALIVE int tamsor_running() { return game && game->game.Running() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int tamsor_closed() { return game && game->game.Closed() ? 1 : 0; }

// The pointer at (left, top) CSS pixels from the canvas's corner, shown width x height.
EMSCRIPTEN_KEEPALIVE void tamsor_pointer_at(double left, double top, double width, double height) {
  if (game)
    game->input.PointerAt(left, top, width, height, tamsor::web::kWidth, tamsor::web::kHeight);
}
EMSCRIPTEN_KEEPALIVE void tamsor_pointer_down() {
  if (game) game->input.PointerDown();
}
EMSCRIPTEN_KEEPALIVE void tamsor_pointer_up() {
  if (game) game->input.PointerUp();
}
// A KeyboardEvent.code going down or up.
EMSCRIPTEN_KEEPALIVE void tamsor_key(const char* code, int down) {
  if (game && code != nullptr) game->input.Key(code, down != 0);
}
EMSCRIPTEN_KEEPALIVE void tamsor_focus(int focused) {
  if (game) game->input.SetFocus(focused != 0);
}
// The shuffle's clock holds `seed` from now on (tests repeat a deal).
EMSCRIPTEN_KEEPALIVE void tamsor_fix_clock(double seed) {
  if (game && seed >= 0 && seed < 9e15) game->clock.Fix(static_cast<std::uint64_t>(seed));
}

// ---- keeping the unfinished game (the page's storage holds the bytes) ----

// Takes the game's snapshot now; its bytes are at tamsor_snapshot_data, tamsor_snapshot_size
// of them, until the next take.
EMSCRIPTEN_KEEPALIVE int tamsor_snapshot_take() {
  if (!game) return 0;
  game->taken = tamsor::TakeSnapshot(game->game);
  return static_cast<int>(game->taken.size());
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tamsor_snapshot_data() {
  return game ? game->taken.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int tamsor_snapshot_size() {
  return game ? static_cast<int>(game->taken.size()) : 0;
}

// Room for `size` stored bytes, which the page writes before tamsor_snapshot_restore; null
// when there is no game or the size is beyond any snapshot (the restore then refuses).
EMSCRIPTEN_KEEPALIVE std::uint8_t* tamsor_snapshot_room(int size) {
  if (!game) return nullptr;
  game->stored.clear();
  if (size < 0 || size > tamsor::web::kMaxStoredSnapshot) return nullptr;
  game->stored.resize(static_cast<std::size_t>(size));
  return game->stored.data();
}

// Restores the game from the bytes put in the room, before the first frame, and begins the
// keeper at `nowMs`. Returns "" when the game goes on from them, else the reason they were
// refused (the game then starts as it would have, from the intro).
EMSCRIPTEN_KEEPALIVE const char* tamsor_snapshot_restore(int size, double nowMs) {
  if (!game) return "the game has not started";
  auto& g = *game;
  g.refusal.clear();
  if (!g.game.Running()) {
    g.refusal = "the game is not running";
  } else if (size < 0 || size > tamsor::web::kMaxStoredSnapshot) {
    g.refusal = "larger than any snapshot (" + std::to_string(size) + " bytes)";
  } else if (static_cast<std::size_t>(size) != g.stored.size()) {
    g.refusal = "the page gave " + std::to_string(size) + " bytes, not the " +
                std::to_string(g.stored.size()) + " it made room for";
  } else {
    try {
      tamsor::RestoreSnapshot(g.game, std::span<const std::uint8_t>(g.stored));
    } catch (const tamsor::media::GameError& e) {
      g.refusal = e.what();
    } catch (const std::exception& e) {
      g.refusal = e.what();
    }
  }
  g.stored.clear();
  g.keeper.Begin(g.refusal.empty() && g.On(), g.PiecesLeft(), nowMs);
  return g.refusal.c_str();
}

// The page starts without a stored game (none, `?fresh`, or refused): nothing to remove until
// a game of this page's run ends.
EMSCRIPTEN_KEEPALIVE void tamsor_keep_begin(double nowMs) {
  if (game) game->keeper.Begin(game->On(), game->PiecesLeft(), nowMs);
}

// What the page does with its storage after a batch of frames at `nowMs`, or as it is hidden
// or left: 0 nothing, 1 save (tamsor_snapshot_take, then store the bytes), 2 remove.
EMSCRIPTEN_KEEPALIVE int tamsor_keep_after_frames(double nowMs) {
  if (!game) return 0;
  return static_cast<int>(game->keeper.AfterFrames(game->On(), game->PiecesLeft(), nowMs));
}
EMSCRIPTEN_KEEPALIVE int tamsor_keep_leaving(double nowMs) {
  return game ? static_cast<int>(game->keeper.Leaving(game->On(), nowMs)) : 0;
}

// A game is on, and its pieces left (for tests and the page's own checks).
EMSCRIPTEN_KEEPALIVE int tamsor_game_on() { return game && game->On() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int tamsor_pieces_left() { return game ? game->PiecesLeft() : 0; }

// The recordings, for the page to fetch and decode: the page carries each beside the game as
// FLAC (sounds/ and the recording's name with .flac for .wav), the same samples as the
// desktop's WAV in about 60 % of the bytes.
EMSCRIPTEN_KEEPALIVE int tamsor_sound_count() { return tamsor::media::kSoundCount; }
EMSCRIPTEN_KEEPALIVE const char* tamsor_sound_file(int index) {
  const tamsor::media::Recording* r = RecordingAt(index);
  return r != nullptr ? r->fileName : "";
}
EMSCRIPTEN_KEEPALIVE int tamsor_sound_rate(int index) {
  const tamsor::media::Recording* r = RecordingAt(index);
  return r != nullptr ? r->sampleRate : 0;
}
EMSCRIPTEN_KEEPALIVE int tamsor_sound_looped(int index) {
  const tamsor::media::Recording* r = RecordingAt(index);
  return r != nullptr && r->looped ? 1 : 0;
}

// What the page's script takes from the game instead of repeating it: the four lists it puts
// in ./data, the scroll keys it passes on, and the mix's voice cap and volume.
EMSCRIPTEN_KEEPALIVE int tamsor_list_count() {
  return static_cast<int>(tamsor::web::kListFiles.size());
}
EMSCRIPTEN_KEEPALIVE const char* tamsor_list_file(int index) {
  return index >= 0 && index < tamsor_list_count() ? tamsor::web::kListFiles[index] : "";
}
EMSCRIPTEN_KEEPALIVE int tamsor_scroll_key_count() {
  return static_cast<int>(tamsor::web::kScrollKeyCodes.size());
}
EMSCRIPTEN_KEEPALIVE const char* tamsor_scroll_key_code(int index) {
  return index >= 0 && index < tamsor_scroll_key_count() ? tamsor::web::kScrollKeyCodes[index] : "";
}
EMSCRIPTEN_KEEPALIVE int tamsor_max_voices() { return tamsor::media::kMaxVoices; }
EMSCRIPTEN_KEEPALIVE double tamsor_mix_volume() { return tamsor::media::kMixVolume; }

// The player's system asks for less motion (the page's `prefers-reduced-motion`): every new
// game from now on starts with the sparks and the rocking switched off.
EMSCRIPTEN_KEEPALIVE void tamsor_reduce_motion(int reduced) {
  if (game) game->game.Form().ReduceMotion(reduced != 0);
}

// ---- the player's own pictures ----
// A PNG or JPEG the page has written to its file system, dropped at (left, top) CSS pixels
// from the canvas's corner shown width x height, or chosen with the bar's button for menu
// picture `picture`: made into that puzzle by the desktop's own drop (drop/picture_drop.h),
// its list written to /player/puzzleN.dxg for the page to keep. Returns the picture made
// (0 or 1), -1 when nothing happened (not on the menu, not on a picture, not a picture
// file), -2 when it was refused (the box says why).
namespace {
const char* const kPlayerDir = "/player";
int Outcome(tamsor::drop::DropOutcome outcome, int picture) {
  using tamsor::drop::DropOutcome;
  return outcome == DropOutcome::kReplaced ? picture : outcome == DropOutcome::kRefused ? -2 : -1;
}
}  // namespace

EMSCRIPTEN_KEEPALIVE int tamsor_drop_picture(const char* path, double left, double top,
                                             double width, double height) {
  if (!game || path == nullptr) return -1;
  int x = 0, y = 0;
  if (!tamsor::web::GameCoordinate(left, width, tamsor::web::kWidth, x) ||
      !tamsor::web::GameCoordinate(top, height, tamsor::web::kHeight, y))
    return -1;
  auto& form = game->game.Form();
  const int picture = tamsor::drop::MenuPictureAt(form, x, y);
  return Outcome(tamsor::drop::DropFile(form, path, x, y, kPlayerDir, game->errors), picture);
}

// What the bar's button chose for menu picture `picture`: any file, which the player chose as
// a picture, so one that is none gets the box.
EMSCRIPTEN_KEEPALIVE int tamsor_pick_picture(const char* path, int picture) {
  if (!game || path == nullptr || picture < 0 || picture > 1) return -1;
  return Outcome(
      tamsor::drop::MakeMenuPicture(game->game.Form(), path, picture, kPlayerDir, game->errors),
      picture);
}

// 1 while the menu shows with its pictures to drop on (no other screen, no shutter).
EMSCRIPTEN_KEEPALIVE int tamsor_menu_showing() {
  return game && tamsor::drop::MenuShowing(game->game.Form()) ? 1 : 0;
}

// The list at `path` (the built-in one the page fetched) back in place of menu picture
// `picture`, while the menu shows. Returns 1 when it is.
EMSCRIPTEN_KEEPALIVE int tamsor_use_puzzle_list(const char* path, int picture) {
  if (!game || path == nullptr || picture < 0 || picture > 1 || tamsor_menu_showing() != 1)
    return 0;
  try {
    tamsor::drop::UsePuzzleList(game->game.Form(), picture, path);
  } catch (const std::exception& e) {
    game->errors.ShowError(tamsor::media::BoxText(e.what()));
    return 0;
  }
  return 1;
}

// Why the list file at `path` cannot be loaded ("" when it can): the page checks a kept list
// before it puts it in the game's ./data, so a damaged one is dropped, not shown in a box at
// every start.
EMSCRIPTEN_KEEPALIVE const char* tamsor_check_list(const char* path) {
  static std::string why;
  why.clear();
  try {
    tamsor::media::ImageList list;
    tamsor::media::LoadImageList(list, path);
    if (list.Count() != tamsor::item::kPuzzleCount)
      why = "it holds " + std::to_string(list.Count()) + " items, not a puzzle's " +
            std::to_string(tamsor::item::kPuzzleCount);
  } catch (const std::exception& e) {
    why = e.what();
  }
  return why.c_str();
}

}  // extern "C"

// The page starts the game once its lists are in place; the runtime stays up after main.
int main() { return 0; }
