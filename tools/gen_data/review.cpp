// review.cpp: contact sheets of every item and pattern, and whole screens drawn by the game
// itself: the real form on the headless platform, loading the lists just written and playing
// its frames, so a review screen shows exactly what the game draws.
#include "review.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "media/data_files.h"
#include "media/headless/headless.h"
#include "media/png_file.h"
#include "puzzle_making/text.h"
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor::art {

namespace {

using media::ImageItem;

// ---- contact sheets ----

void Sheet(const std::string& path, const ItemList& items, const Fonts& fonts, int maxW) {
  struct Cell {
    int item, pattern, x, y;
  };
  std::vector<Cell> cells;
  int x = 10, y = 10, rowH = 0, width = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const ImageItem& it = items[i];
    int n = it.PatternCount();
    for (int p = 0; p < n; ++p) {
      int w = it.PatternWidth() + 10, h = it.PatternHeight() + 24;
      if (x + w > maxW && x > 10) {
        x = 10;
        y += rowH;
        rowH = 0;
      }
      cells.push_back({i, p, x, y});
      x += w;
      rowH = std::max(rowH, h);
      width = std::max(width, x);
    }
  }
  Canvas c(std::max(width + 10, 200), y + rowH + 10, 0x303038);
  TextStyle label;
  label.font = &fonts.regular;
  label.size = 11;
  label.top = label.bottom = Hex(0xe0e0e0);
  for (const Cell& cell : cells) {
    const ImageItem& it = items[cell.item];
    // Keyed pixels show as a checkerboard.
    for (int v = 0; v < it.PatternHeight(); ++v)
      for (int u = 0; u < it.PatternWidth(); ++u) {
        std::uint32_t px =
            it.pixels[static_cast<std::size_t>(it.PatternTop(cell.pattern) + v) * it.width +
                      it.PatternLeft(cell.pattern) + u];
        if (it.transparent && px == it.transparentColor)
          px = ((u / 6 + v / 6) % 2) ? 0x9a9aa4 : 0x74747e;
        c.Set(cell.x + u, cell.y + v, px);
      }
    std::string text = std::to_string(cell.item);
    if (it.PatternCount() > 1) {
      text += '.';
      text += std::to_string(cell.pattern);
    }
    DrawText(c, text, cell.x, cell.y + it.PatternHeight() + 14, label);
  }
  media::WritePngFile(path, c.Width(), c.Height(), c.Pixels());
}

// ---- screens ----

// The lists as written into one folder.
class Folder : public media::DataFiles {
 public:
  explicit Folder(std::string dir) : dir_(std::move(dir)) {}
  std::string Path(const std::string& name) const override {
    return (std::filesystem::path(dir_) / name).string();
  }

 private:
  std::string dir_;
};

// The game started on the headless platform from the lists in `dir`, played by hand.
class Stage {
 public:
  explicit Stage(const std::string& dir)
      : data_(dir), form_(Platform{display_, sound_, input_, clock_, &data_}) {
    form_.FormCreate();
    display_.Start();
    Away();
  }

  GameState& S() { return form_.State(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) form_.Timer1Timer();
  }
  void Move(Point p) { input_.MoveTo(p.x, p.y); }
  void Away() { input_.MoveTo(-50, -50); }
  void Press() { input_.Press(); }
  void Release() { input_.Release(); }
  void Click(Point p) {
    Move(p);
    Press();
    Frames(1);
    Release();
    Frames(1);
  }
  // A screen run straight, with no shutter over it.
  void Show(Screen screen) {
    S().screen = screen;
    S().transitionFrame = -1;
  }
  // A new game with the picture chosen, as the shutter's midpoint starts it.
  void NewGame(int choice) {
    S().puzzleChoice = choice;
    S().transitionFrame = -1;
    clock_.Set(2004);
    form_.initGame();
    Frames(1);
  }
  // The piece in the tray's top slot, picked up and dropped on its place.
  void PlaceTopPiece() {
    const int i = TopPiece();
    if (i < 0) return;
    const TPiece& p = S().pieces[i];
    Move({p.x, p.y - S().trayOffset});
    Press();
    Frames(1);
    Move(PlaceOf(i));
    Frames(1);
    Release();
    Frames(1);
    Away();
    Frames(16);  // the tray glides up
  }
  // The top piece picked up and carried to `to` with the button held.
  void HoldTopPieceAt(Point to, int frames) {
    const int i = TopPiece();
    if (i < 0) return;
    const TPiece& p = S().pieces[i];
    Move({p.x, p.y - S().trayOffset});
    Press();
    Frames(1);
    Move(to);
    Frames(frames);
  }
  int TopPiece() {
    for (int i = 0; i < kPieceTableSize; ++i) {
      const TPiece& p = S().pieces[i];
      if (p.state == kInTray && p.targetY == place::kFirstSlotY) return i;
    }
    return -1;
  }
  Point PlaceOf(int i) {
    const int half = place::kPieceSize / 2;
    return {S().pieces[i].boardX + half, S().pieces[i].boardY + half};
  }
  void Save(const std::filesystem::path& file) {
    const media::Surface& back = display_.BackSurface();
    media::WritePngFile(file.string(), back.width, back.height, back.pixels);
  }

 private:
  headless::HeadlessDisplay display_;
  headless::RecordingSoundBank sound_;
  headless::ScriptedInput input_;
  headless::FixedClock clock_;
  Folder data_;
  TForm1 form_;
};

Point Middle(const HitArea& a) { return {(a.left + a.right) / 2, (a.top + a.bottom) / 2}; }
Point ToolButton(place::ToolbarButton b) {
  const place::ToolButton& t = place::ToolAt(b);
  return {(t.left + t.right) / 2, (place::kToolbarTop + place::kToolbarBottom) / 2};
}

void Intro(const std::string& dir, Screen phase, int alpha, const std::filesystem::path& file) {
  Stage stage(dir);
  stage.Show(phase);
  stage.S().introAlpha = alpha - 6;  // the frame steps it before drawing
  stage.Frames(1);
  stage.Save(file);
}

}  // namespace

void WriteReview(const std::string& dir, const ArtSet& art) {
  std::filesystem::create_directories(dir);
  std::filesystem::path d(dir);
  std::unique_ptr<Fonts> fonts = LoadFonts();
  Sheet((d / "layout-sheet.png").string(), art.layout, *fonts, 1700);
  Sheet((d / "puzzle0-sheet.png").string(), art.puzzle0, *fonts, 1200);
  Sheet((d / "puzzle1-sheet.png").string(), art.puzzle1, *fonts, 1200);
  Sheet((d / "particles-sheet.png").string(), art.particles, *fonts, 400);

  // The screens, from the lists written into `dir`.
  Intro(dir, kScreenIntroFadeIn1, 200, d / "screen-intro.png");
  Intro(dir, kScreenIntroFadeIn2, 255, d / "screen-intro2.png");
  {
    Stage stage(dir);
    stage.Show(kScreenMenu);
    stage.Move(Middle(place::kPlayButton.area));  // lit under the pointer
    stage.Frames(1);
    stage.Save(d / "screen-menu.png");
    // The shutter closing over the menu, four rows down.
    stage.Away();
    stage.S().transitionFrame = 3;
    stage.S().transitionAction = kActionMenu;
    stage.Frames(1);
    stage.Save(d / "screen-shutter.png");
  }
  {
    Stage stage(dir);
    stage.Show(kScreenAbout);
    stage.Move(Middle(place::kBackButtonArea));
    stage.Frames(1);
    stage.Save(d / "screen-about.png");
  }
  {
    // A game under way: the top rows placed, the placing aid armed, the music off, the
    // pointer resting on the hint button and the sparks rising.
    Stage stage(dir);
    stage.NewGame(0);
    for (int n = 0; n < 40; ++n) stage.PlaceTopPiece();
    stage.Frames(6);
    stage.Click(ToolButton(place::kAidButton));
    stage.Frames(6);
    stage.Click(ToolButton(place::kMusicButton));
    stage.Move(ToolButton(place::kHintButton));
    stage.Frames(12);
    stage.Save(d / "screen-game.png");
  }
  {
    // The other picture with a piece carried over the board, trailing sparks.
    Stage stage(dir);
    stage.NewGame(1);
    for (int n = 0; n < 30; ++n) stage.PlaceTopPiece();
    stage.HoldTopPieceAt({330, 300}, 12);
    stage.Save(d / "screen-game-city.png");
    // Every piece placed: the caption replaces the lower strip.
    stage.Release();
    stage.Frames(20);
    while (stage.TopPiece() >= 0) stage.PlaceTopPiece();
    stage.Frames(30);
    stage.Save(d / "screen-finished.png");
  }
}

}  // namespace tamsor::art
