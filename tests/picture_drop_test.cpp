// picture_drop_test.cpp: pictures dropped on the menu: which drops count, the puzzle made,
// kept in the player's folder and shown at once, played, and found again after a restart;
// refusals that leave the old puzzle; and SDL's drop event under the dummy driver.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_loop.h"
#include "drop/picture_drop.h"
#include "fifo_watch.h"
#include "media/data_files.h"
#include "media/dxg.h"
#include "media/headless/headless.h"
#include "media/png_file.h"
#include "media/sdl/sdl_clock.h"
#include "media/sdl/sdl_display.h"
#include "media/sdl/sdl_errors.h"
#include "media/sdl/sdl_input.h"
#include "media/sdl/sdl_sound.h"
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/running_game.h"
#include "shell/screen_places.h"

namespace tamsor::testing {
namespace {

namespace fs = std::filesystem;

class RecordedErrors : public media::ErrorReporter {
 public:
  void ShowError(const std::string& boxText) override { boxes.push_back(boxText); }
  std::vector<std::string> boxes;
};

std::vector<char> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SamePictures(const media::ImageList& a, const media::ImageList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (a.Item(i).pixels != b.Item(i).pixels) return false;
  return true;
}

// The built lists installed in a scratch folder, an empty player's folder beside them, and
// pictures to drop: a good PNG, one too small, a broken one, a text file.
class PictureDrop : public ::testing::Test {
 protected:
  PictureDrop() : dir(fs::temp_directory_path() / ("tamsor-drop-" + std::to_string(getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir / "share");
    fs::create_directories(dir / "in");
    for (const char* name : {"layout.dxg", "puzzle0.dxg", "puzzle1.dxg", "Particles.dxg"})
      fs::copy_file(fs::current_path() / "data" / name, dir / "share" / name);
    search.emplace((dir / "none").string(), Player(), (dir / "share").string());
    Picture("My_Garden.png", 320, 240);
    Picture("tiny.png", 100, 60);
    Write("broken.png", "\x89PNG\r\n\x1a\n and then nothing of a picture");
    Write("notes.txt", "just words\n");
    Write("picture.txt", "\x89PNG\r\n\x1a\n");  // the first bytes of a PNG, nothing more
    // The first bytes of pictures in other formats.
    const std::string heic(
        "\0\0\0\x18"
        "ftypheic\0\0\0\0mif1heic",
        24);
    Write("anim.gif", "GIF89a\x10\0\x10\0\x80\0\0");
    Write("photo.webp", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16));
    Write("paint.BMP", std::string("BM\x36\x03\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18));
    Write("scan.tif", std::string("II*\0\x08\0\0\0", 8));
    Write("scan.txt", std::string("MM\0*\0\0\0\x08", 8));
    Write("IMG_0001.HEIC", heic);
    Write("IMG_0002.dat", heic);
    Write("notes.gif", "just words\n");
    for (const char* pipe : {"pipe.png", "pipe"}) EXPECT_EQ(mkfifo(In(pipe).c_str(), 0600), 0);
    media::LoadImageList(builtIn0, (dir / "share" / "puzzle0.dxg").string());
    media::LoadImageList(builtIn1, (dir / "share" / "puzzle1.dxg").string());
  }
  ~PictureDrop() override { fs::remove_all(dir); }

  std::string Player() const { return (dir / "player").string(); }
  std::string In(const std::string& name) const { return (dir / "in" / name).string(); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(In(name), std::ios::binary) << bytes;
  }
  // A picture in warm stripes, nothing like either built-in one.
  void Picture(const std::string& name, int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        px[static_cast<std::size_t>(y) * w + x] = ((x / 20 + y / 20) % 2) ? 0xd04020u : 0x20a040u;
    media::WritePngFile(In(name), w, h, px);
  }

  // A whole headless game: the display holds its form's lists, so each start gets its own.
  struct Game {
    explicit Game(const media::DataFiles& data)
        : form(Platform{display, sound, input, clock, &data}) {}
    headless::HeadlessDisplay display;
    headless::RecordingSoundBank sound;
    headless::ScriptedInput input;
    headless::FixedClock clock;
    TForm1 form;
  };
  // A fresh game on the menu, reading the lists through the search.
  void Start() {
    game.reset();
    game = std::make_unique<Game>(*search);
    form = &game->form;
    form->FormCreate();
    game->display.Start();
    form->State().screen = kScreenMenu;
    game->input.MoveTo(-10, -10);
    Frame();
  }
  void Frame() { form->Timer1Timer(); }
  // Whether the back surface shows pattern 0 of `item` at (x, y), keyed pixels and a margin
  // (where the choice's frame may lie over a thumbnail) aside.
  bool Shows(const media::ImageItem& item, int x, int y, int margin = 10) {
    const media::Surface& back = game->display.BackSurface();
    for (int v = margin; v < item.PatternHeight() - margin; ++v)
      for (int u = margin; u < item.PatternWidth() - margin; ++u) {
        const std::uint32_t p = item.pixels[static_cast<std::size_t>(v) * item.width + u];
        if (item.transparent && p == item.transparentColor) continue;
        if (back.At(x + u, y + v) != p) return false;
      }
    return true;
  }
  std::vector<std::string> PlayerFiles() const {
    std::vector<std::string> names;
    if (fs::exists(Player()))
      for (const auto& e : fs::directory_iterator(Player()))
        names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir;
  std::optional<media::DataSearch> search;
  media::ImageList builtIn0, builtIn1;
  RecordedErrors errors;
  std::unique_ptr<Game> game;
  TForm1* form = nullptr;
};

// Where the menu's thumbnails are drawn.
constexpr Point kThumbnails[] = {place::kThumbnail0, place::kThumbnail1};

TEST_F(PictureDrop, OnlyAPictureOnAMenuPictureCountsAndBadPicturesAreRefused) {
  using drop::DropOutcome;
  struct Case {
    const char* what;
    std::string file;
    int x, y;
    Screen screen;
    DropOutcome outcome;
    int replaced;        // the picture that became the dropped one, or -1
    const char* reason;  // in the box, for a refusal
  };
  const Case cases[] = {
      {"on picture 0", In("My_Garden.png"), 60, 80, kScreenMenu, DropOutcome::kReplaced, 0, ""},
      {"on picture 1, its far corner", In("My_Garden.png"), 599, 473, kScreenMenu,
       DropOutcome::kReplaced, 1, ""},
      {"on picture 0's border", In("My_Garden.png"), 55, 100, kScreenMenu, DropOutcome::kIgnored,
       -1, ""},
      {"on the play button", In("My_Garden.png"), 500, 560, kScreenMenu, DropOutcome::kIgnored, -1,
       ""},
      {"outside the window", In("My_Garden.png"), -5, 100, kScreenMenu, DropOutcome::kIgnored, -1,
       ""},
      {"during a game", In("My_Garden.png"), 60, 80, kScreenGame, DropOutcome::kIgnored, -1, ""},
      {"on the about screen", In("My_Garden.png"), 60, 80, kScreenAbout, DropOutcome::kIgnored, -1,
       ""},
      {"a text file", In("notes.txt"), 60, 80, kScreenMenu, DropOutcome::kIgnored, -1, ""},
      {"a folder", (dir / "in").string(), 60, 80, kScreenMenu, DropOutcome::kIgnored, -1, ""},
      {"a missing file", In("gone.txt"), 60, 80, kScreenMenu, DropOutcome::kIgnored, -1, ""},
      {"a broken PNG", In("broken.png"), 60, 80, kScreenMenu, DropOutcome::kRefused, -1, "PNG"},
      {"a PNG's first bytes in a .txt", In("picture.txt"), 400, 300, kScreenMenu,
       DropOutcome::kRefused, -1, "PNG"},
      {"too small a picture", In("tiny.png"), 400, 300, kScreenMenu, DropOutcome::kRefused, -1,
       "small"},
      // Pictures in other formats, known by their name or their first bytes, are boxed.
      {"a GIF", In("anim.gif"), 60, 80, kScreenMenu, DropOutcome::kRefused, -1,
       "not a PNG or JPEG picture (it is a GIF picture"},
      {"a WebP", In("photo.webp"), 60, 80, kScreenMenu, DropOutcome::kRefused, -1,
       "not a PNG or JPEG picture (it is a WebP picture"},
      {"a BMP", In("paint.BMP"), 60, 80, kScreenMenu, DropOutcome::kRefused, -1,
       "not a PNG or JPEG picture (it is a BMP picture"},
      {"a TIFF", In("scan.tif"), 60, 80, kScreenMenu, DropOutcome::kRefused, -1,
       "not a PNG or JPEG picture (it is a TIFF picture"},
      {"a HEIC", In("IMG_0001.HEIC"), 60, 80, kScreenMenu, DropOutcome::kRefused, -1,
       "not a PNG or JPEG picture (it is a HEIC picture"},
      {"a HEIC by its bytes alone", In("IMG_0002.dat"), 60, 80, kScreenMenu, DropOutcome::kRefused,
       -1, "not a PNG or JPEG picture (it is a HEIC picture"},
      {"a TIFF named as a text", In("scan.txt"), 60, 80, kScreenMenu, DropOutcome::kRefused, -1,
       "not a PNG or JPEG picture (it is a TIFF picture"},
      {"a GIF's name on words", In("notes.gif"), 60, 80, kScreenMenu, DropOutcome::kRefused, -1,
       "not a PNG or JPEG picture."},
      // A pipe is never waited on: named as a picture it is refused, otherwise ignored.
      {"a pipe named as a picture", In("pipe.png"), 60, 80, kScreenMenu, DropOutcome::kRefused, -1,
       "a named pipe, not a picture file"},
      {"a pipe", In("pipe"), 60, 80, kScreenMenu, DropOutcome::kIgnored, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Player());
    errors.boxes.clear();
    Start();
    form->State().screen = c.screen;
    std::optional<FifoWatch> watch;
    if (fs::is_fifo(c.file)) watch.emplace(c.file);
    EXPECT_EQ(drop::DropFile(*form, c.file, c.x, c.y, Player(), errors), c.outcome);
    if (watch) {
      EXPECT_FALSE(watch->Stop()) << "the drop waited on the pipe";
    }
    const media::ImageList* lists[] = {&form->DXPuzzle0, &form->DXPuzzle1};
    const media::ImageList* builtIn[] = {&builtIn0, &builtIn1};
    for (int n = 0; n < 2; ++n) {
      SCOPED_TRACE("picture " + std::to_string(n));
      if (n == c.replaced) {
        // Kept in the player's folder, and that is what the menu now holds and shows.
        media::ImageList kept;
        media::LoadImageList(kept, Player() + "/puzzle" + std::to_string(n) + ".dxg");
        EXPECT_TRUE(SamePictures(*lists[n], kept));
        EXPECT_FALSE(SamePictures(*lists[n], *builtIn[n]));
        EXPECT_EQ(lists[n]->Prepared(), game->display.Running());
        form->State().screen = kScreenMenu;
        Frame();
        EXPECT_TRUE(Shows(lists[n]->Item(item::kThumbnail), kThumbnails[n].x, kThumbnails[n].y));
      } else {
        EXPECT_TRUE(SamePictures(*lists[n], *builtIn[n]));
      }
    }
    if (c.replaced >= 0) {
      EXPECT_EQ(PlayerFiles(),
                std::vector<std::string>{"puzzle" + std::to_string(c.replaced) + ".dxg"});
    } else {
      EXPECT_TRUE(PlayerFiles().empty());
    }
    if (c.outcome == DropOutcome::kRefused) {
      ASSERT_EQ(errors.boxes.size(), 1u);
      EXPECT_NE(errors.boxes[0].find(c.file), std::string::npos) << errors.boxes[0];
      EXPECT_NE(errors.boxes[0].find(c.reason), std::string::npos) << errors.boxes[0];
    } else {
      EXPECT_TRUE(errors.boxes.empty()) << errors.boxes[0];
    }
  }
}

// A dropped picture is played like a built-in one, is there again after a restart, and a
// later bad drop leaves it and its file alone.
TEST_F(PictureDrop, DroppedPuzzleIsPlayedAndSurvivesARestart) {
  Start();
  const ListsFingerprint before = form->Fingerprint();
  ASSERT_EQ(drop::DropFile(*form, In("My_Garden.png"), 400, 300, Player(), errors),
            drop::DropOutcome::kReplaced);
  // Snapshots from now on carry the new picture's fingerprint; the other lists' stay.
  const ListsFingerprint after = form->Fingerprint();
  EXPECT_NE(after[2], before[2]);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after, ComputeListsFingerprint(*form));
  GameState& s = form->State();
  s.puzzleChoice = 1;
  game->clock.Set(7);
  form->initGame();
  ASSERT_EQ(&form->Puzzle(), &form->DXPuzzle1);
  // The first tray piece picked up and dropped on its place.
  int piece = -1;
  for (int i = 0; i < kPieceTableSize && piece < 0; ++i)
    if (s.pieces[i].state == 1 && s.pieces[i].targetY == 80) piece = i;
  ASSERT_GE(piece, 0);
  Frame();
  game->input.MoveTo(s.pieces[piece].x, s.pieces[piece].y - s.trayOffset);
  game->input.Press();
  Frame();
  game->input.MoveTo(s.pieces[piece].boardX + 45, s.pieces[piece].boardY + 45);
  Frame();
  game->input.Release();
  Frame();
  EXPECT_EQ(s.piecesLeft, 107);
  // The placed piece on the board is the dropped picture's piece.
  s.particlesOn = false;
  ClearParticles(s.particles);
  Frame();
  const std::vector<std::uint32_t> pieces = form->DXPuzzle1.Item(item::kPieces).pixels;
  const std::vector<char> kept = FileBytes(Player() + "/puzzle1.dxg");

  // A restart finds it in the player's folder; the other picture is still the built-in one.
  Start();
  media::ImageList again;
  media::LoadImageList(again, Player() + "/puzzle1.dxg");
  EXPECT_TRUE(SamePictures(form->DXPuzzle1, again));
  EXPECT_EQ(form->DXPuzzle1.Item(item::kPieces).pixels, pieces);
  EXPECT_TRUE(SamePictures(form->DXPuzzle0, builtIn0));
  EXPECT_TRUE(Shows(form->DXPuzzle1.Item(item::kThumbnail), kThumbnails[1].x, kThumbnails[1].y));

  // A text file and a broken picture on it change nothing, on screen or on disk.
  EXPECT_EQ(drop::DropFile(*form, In("notes.txt"), 400, 300, Player(), errors),
            drop::DropOutcome::kIgnored);
  EXPECT_EQ(drop::DropFile(*form, In("broken.png"), 400, 300, Player(), errors),
            drop::DropOutcome::kRefused);
  EXPECT_TRUE(SamePictures(form->DXPuzzle1, again));
  EXPECT_EQ(FileBytes(Player() + "/puzzle1.dxg"), kept);
  EXPECT_EQ(PlayerFiles(), std::vector<std::string>{"puzzle1.dxg"});
}

TEST(PictureDropTitle, ComesFromTheFileName) {
  std::string longName, sixty;
  for (int i = 0; i < 70; ++i) longName += "\xc3\xa9";  // é
  for (int i = 0; i < 60; ++i) sixty += "\xc3\xa9";
  const std::pair<std::string, std::string> cases[] = {
      {"/home/p/Pictures/My_Holiday.jpg", "My Holiday"},
      {"IMG_2041.JPG", "IMG 2041"},
      {"/p/a.b.png", "a.b"},
      {"/p/ __ .png", "My Picture"},
      {"/p/" + longName + ".png", sixty},
      // Control characters go (a tab or a line break stands for a space); a byte that is no
      // UTF-8 shows as the replacement character.
      {"/p/Tab\there.png", "Tab here"},
      {"/p/Bell\x07\x1b[0m.png", "Bell[0m"},
      {"/p/\x01\x02.png", "My Picture"},
      {"/p/Caf\xE9_au_lait.jpg", "Caf\xEF\xBF\xBD au lait"},
      {"/p/Cut\xF0\x9F\x8E.jpg", "Cut\xEF\xBF\xBD"},
      {"/p/Next\xC2\x85Line.jpg", "Next Line"},
  };
  for (const auto& [file, title] : cases) EXPECT_EQ(drop::TitleFromFileName(file), title) << file;
}

// SDL's drop event on the real loop: the file lands where the cursor is.
TEST_F(PictureDrop, SdlDropEventAtTheCursor) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> saved =
      oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
  setenv("XDG_DATA_HOME", (dir / "xdg").string().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    struct WindowDeleter {
      void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    // Declared first, so the window goes last, after the display's renderer.
    std::unique_ptr<SDL_Window, WindowDeleter> holder(sdl::CreateGameWindow());
    SDL_Window* window = holder.get();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::vector<std::string> boxes;
    std::ostringstream err;
    sdl::ErrorBoxes boxesShown(
        [&](const std::string& text) {
          boxes.push_back(text);
          return std::string();
        },
        err);
    sdl::SdlInput sdlInput(window);
    sdl::SdlSoundBank sdlSound;
    sdl::SdlDisplay sdlDisplay(window);
    sdl::SteadyClock steady;
    const media::DataSearch sdlSearch((dir / "none").string(), media::PlayerDataDir(),
                                      (dir / "share").string());
    RunningGame running(Platform{sdlDisplay, sdlSound, sdlInput, steady, &sdlSearch}, boxesShown);
    ASSERT_TRUE(running.Start());
    TForm1& game = running.Form();
    app::GameLoop loop(running, window, sdlDisplay, sdlInput, sdlSound, boxesShown);
    loop.ShowWindow();
    game.State().screen = kScreenMenu;
    // The dummy driver never gives the window the mouse focus, so the cursor is read as the
    // desktop position less the window's; with the window at 0,0 the two agree.
    SDL_SetWindowPosition(window, 0, 0);
    auto dropAt = [&](int x, int y, const std::string& file) {
      SDL_WarpMouseInWindow(window, x, y);
      SDL_Event event{};
      event.type = SDL_DROPFILE;
      event.drop.file = SDL_strdup(file.c_str());
      event.drop.windowID = SDL_GetWindowID(window);
      ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
      SDL_Event got;
      while (SDL_PollEvent(&got) != 0) loop.HandleEvent(got);
    };
    const std::string kept = (dir / "xdg" / "tamsor-game" / "data" / "puzzle0.dxg").string();
    dropAt(700, 100, In("My_Garden.png"));  // the right-hand panel: nothing
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(SamePictures(game.DXPuzzle0, builtIn0));
    dropAt(100, 100, In("notes.txt"));  // not a picture: nothing
    EXPECT_FALSE(fs::exists(kept));
    dropAt(100, 100, In("My_Garden.png"));
    ASSERT_TRUE(fs::exists(kept));
    media::ImageList made;
    media::LoadImageList(made, kept);
    EXPECT_TRUE(SamePictures(game.DXPuzzle0, made));
    EXPECT_TRUE(SamePictures(game.DXPuzzle1, builtIn1));
    dropAt(100, 100, In("broken.png"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(In("broken.png")), std::string::npos) << boxes[0];
    EXPECT_TRUE(SamePictures(game.DXPuzzle0, made));
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (saved) {
    setenv("XDG_DATA_HOME", saved->c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace tamsor::testing
