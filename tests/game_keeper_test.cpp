// game_keeper_test.cpp: keeping an unfinished game on the desktop, on the headless platform:
// when it is saved (a game coming on, a placed piece, ten seconds, closing), that the next
// start opens on it, that the game's end removes it and a start on the menu leaves it alone,
// that an unusable one is moved aside, and that a folder that cannot be written is told once
// while the game goes on.
#include "app/game_keeper.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "media/headless/headless.h"
#include "played_game.h"
#include "session/snapshot_file.h"
#include "shell/running_game.h"
#include "shell/screen_places.h"
#include "shell/snapshot.h"

namespace tamsor::testing {
namespace {

namespace fs = std::filesystem;
using app::GameKeeper;
using Clock = GameKeeper::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Bytes = std::vector<std::uint8_t>;

Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A started game on the headless platform with its keeper told after every frame, on a clock
// of the test's that moves 1/60 s a frame unless told otherwise.
struct Machine {
  explicit Machine(const std::string& path) : keeper(path, boxes, log) {
    game.Start();
    display.Start();
  }
  void Frame(Clock::duration step = milliseconds(16)) {
    now += step;
    game.RunFrame();
    keeper.AfterFrame(game, now);
  }
  void Frames(int n) { player.Frames(n); }
  void Click(int x, int y) { player.Click(x, y); }
  void PlayAGame() {
    player.ToTheMenu();
    player.Play();
  }
  void PlaceAPiece() { player.PlaceAPiece(); }

  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  Boxes boxes;
  std::ostringstream log;
  RunningGame game{Platform{display, sound, input, clock}, boxes};
  GameKeeper keeper;
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
  Player player{game, input, [this] { Frame(); }};
};

TEST(GameKeeper, SavesWhenAGameComesOnAPieceIsPlacedEveryTenSecondsAndAtClosing) {
  TempFolder home("keep");
  const std::string path = home.Path() + "/state/tamsor-game/game.snapshot";
  Machine m(path);
  // The intro and the menu keep nothing.
  m.input.MoveTo(-10, -10);
  m.Frames(300);
  m.keeper.Flush();
  EXPECT_EQ(m.keeper.Saves(), 0u);
  EXPECT_FALSE(fs::exists(path));
  // The play button: the game is on from the frame the shutter starts closing on a new game,
  // and is saved at once (the folder made for it).
  m.input.MoveTo(500, 558);
  m.input.Press();
  for (int i = 0; i < 5 && !GameOn(m.game.State()); ++i) m.Frame();
  ASSERT_TRUE(GameOn(m.game.State()));
  EXPECT_EQ(m.keeper.Saves(), 1u);
  m.keeper.Flush();
  EXPECT_EQ(FileBytes(path), TakeSnapshot(m.game));
  m.input.Release();
  m.input.MoveTo(300, 300);
  m.Frames(60);
  ASSERT_EQ(m.game.State().screen, kScreenGame);
  EXPECT_EQ(m.keeper.Saves(), 1u);
  // A placed piece is saved in its own frame.
  m.PlaceAPiece();
  EXPECT_EQ(m.keeper.Saves(), 2u);
  m.keeper.Flush();
  EXPECT_EQ(FileBytes(path), TakeSnapshot(m.game));
  // Nine and a half seconds later nothing more; at ten, the next save.
  for (int i = 0; i < 19; ++i) m.Frame(milliseconds(500));
  EXPECT_EQ(m.keeper.Saves(), 2u) << "saved before ten seconds had gone";
  m.Frame(milliseconds(500));
  EXPECT_EQ(m.keeper.Saves(), 3u) << "not saved after ten seconds";
  // Closing on the game writes the game as it is now.
  m.Frames(7);
  const Bytes last = TakeSnapshot(m.game);
  m.keeper.Close(m.game);
  EXPECT_EQ(FileBytes(path), last);
  EXPECT_TRUE(m.boxes.shown.empty());
  EXPECT_FALSE(fs::exists(path + ".bad"));
}

TEST(GameKeeper, TheNextStartOpensOnTheKeptGameAndGoesOnFromIt) {
  TempFolder home("keep");
  const std::string path = home.Path() + "/game.snapshot";
  Bytes closed;
  {
    Machine m(path);
    m.PlayAGame();
    m.PlaceAPiece();
    m.PlaceAPiece();
    m.Frames(20);
    closed = TakeSnapshot(m.game);
    m.keeper.Close(m.game);
  }
  Machine next(path);
  ASSERT_TRUE(next.keeper.Restore(next.game)) << next.log.str();
  EXPECT_EQ(TakeSnapshot(next.game), closed);
  EXPECT_EQ(next.game.State().piecesLeft, 106);
  EXPECT_EQ(next.log.str(), "");
  // The file holds this very state: no save until ten seconds on, or a placement.
  next.Frames(60);
  EXPECT_EQ(next.keeper.Saves(), 0u);
  next.PlaceAPiece();
  EXPECT_EQ(next.keeper.Saves(), 1u);
  next.keeper.Flush();
  EXPECT_EQ(FileBytes(path), TakeSnapshot(next.game));
}

TEST(GameKeeper, TheGamesEndRemovesTheFileAndAStartOnTheMenuLeavesItAlone) {
  TempFolder home("keep");
  const std::string path = home.Path() + "/game.snapshot";
  // Left through the toolbar's menu button: gone, and closing on the menu keeps nothing.
  Bytes kept;
  {
    Machine m(path);
    m.PlayAGame();
    m.PlaceAPiece();
    m.keeper.Flush();
    kept = FileBytes(path);
    ASSERT_FALSE(kept.empty());
    m.Frames(10);
    m.Click(56, 18);
    ASSERT_EQ(m.game.State().screen, kScreenMenu);
    m.keeper.Flush();
    EXPECT_FALSE(fs::exists(path));
    m.Frames(30);
    m.keeper.Close(m.game);
    EXPECT_FALSE(fs::exists(path));
  }
  // A start that does not restore (--fresh) plays the intro and the menu around a kept game
  // and closes without touching it; so does a game in which nothing is on.
  session::WriteSnapshotFile(path, kept);
  {
    Machine m(path);
    m.input.MoveTo(-10, -10);
    m.Frames(400);
    m.keeper.Close(m.game);
    EXPECT_EQ(FileBytes(path), kept);
  }
  // Finished: the last piece placed ends the game, and the file with it.
  {
    Machine m(path);
    m.PlayAGame();
    while (m.game.State().piecesLeft > 1) m.PlaceAPiece();
    m.keeper.Flush();
    ASSERT_TRUE(fs::exists(path));
    m.PlaceAPiece();
    EXPECT_FALSE(GameOn(m.game.State()));
    m.keeper.Flush();
    EXPECT_FALSE(fs::exists(path));
    m.Frames(30);
    m.keeper.Close(m.game);
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST(GameKeeper, AnUnusableSnapshotIsMovedAsideAndTheGameStartsAsAlways) {
  TempFolder home("keep");
  const std::string path = home.Path() + "/game.snapshot";
  Bytes good;
  Bytes menu;
  {
    Machine m(path);
    m.input.MoveTo(-10, -10);
    m.Frames(300);
    menu = TakeSnapshot(m.game);
    m.PlayAGame();
    good = TakeSnapshot(m.game);
  }
  Bytes flipped = good;
  flipped[flipped.size() / 2] ^= 0x10;
  const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 3));
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"a flipped byte", flipped},
      {"cut short", cut},
      {"empty", {}},
      {"a snapshot of the menu, no game in play", menu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path + ".bad");
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.bytes.data()),
                static_cast<std::streamsize>(c.bytes.size()));
    }
    Machine m(path);
    const Bytes starting = TakeSnapshot(m.game);
    EXPECT_FALSE(m.keeper.Restore(m.game));
    EXPECT_EQ(TakeSnapshot(m.game), starting) << "a refused snapshot changed the game";
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(FileBytes(path + ".bad"), c.bytes);
    const std::string log = m.log.str();
    EXPECT_EQ(log.rfind(path + ": ", 0), 0u) << log;
    EXPECT_NE(log.find("moved aside as " + path + ".bad"), std::string::npos) << log;
    // The intro, as always.
    m.Frame();
    EXPECT_EQ(m.game.State().screen, kScreenIntroFadeIn1);
  }
  // No file at all: nothing to say.
  Machine m(path);
  EXPECT_FALSE(m.keeper.Restore(m.game));
  EXPECT_EQ(m.log.str(), "");
}

TEST(GameKeeper, AFolderThatCannotBeWrittenIsToldOnceAndTheGameGoesOn) {
  TempFolder home("keep");
  // A file where the state folder should be: no write can succeed, for root too.
  std::ofstream(home.Path() + "/state") << "not a folder";
  const std::string path = home.Path() + "/state/tamsor-game/game.snapshot";
  Machine m(path);
  m.PlayAGame();
  m.keeper.Flush();
  m.Frame();
  ASSERT_EQ(m.boxes.shown.size(), 1u);
  EXPECT_NE(m.boxes.shown[0].find(path), std::string::npos) << m.boxes.shown[0];
  for (int i = 0; i < 3; ++i) {
    m.PlaceAPiece();
    m.keeper.Flush();
  }
  m.Frame(seconds(11));
  m.keeper.Flush();
  m.Frames(2);
  m.keeper.Close(m.game);
  EXPECT_EQ(m.boxes.shown.size(), 1u);
  EXPECT_EQ(m.keeper.Saves(), 6u);
  EXPECT_EQ(m.game.State().piecesLeft, 105);
  EXPECT_EQ(m.log.str(), "") << "told twice";
}

TEST(GameKeeper, TheFileIsInThePlayersStateFolder) {
  static std::map<std::string, std::string> env;
  auto getenv = [](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  struct Case {
    std::map<std::string, std::string> env;
    std::string path;
  };
  const Case cases[] = {
      {{{"HOME", "/home/p"}}, "/home/p/.local/state/tamsor-game/game.snapshot"},
      {{{"HOME", "/home/p"}, {"XDG_STATE_HOME", "/s//"}}, "/s/tamsor-game/game.snapshot"},
      // A relative or empty XDG_STATE_HOME is not used.
      {{{"HOME", "/home/p"}, {"XDG_STATE_HOME", "s"}},
       "/home/p/.local/state/tamsor-game/game.snapshot"},
      {{{"HOME", "/home/p"}, {"XDG_STATE_HOME", ""}},
       "/home/p/.local/state/tamsor-game/game.snapshot"},
      {{{"HOME", "p"}}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    env = c.env;
    EXPECT_EQ(app::KeptGamePath(getenv), c.path);
  }
}

}  // namespace
}  // namespace tamsor::testing
