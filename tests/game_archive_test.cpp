// game_archive_test.cpp: every game recorded in the state folder, on the headless platform:
// which recordings stay (the newest twenty, each picture's fastest finished game), that a
// recording played back gives the game's own frames, that a resumed game's recording starts
// from its snapshot, and that a recording that cannot be watched is refused naming the file
// and the reason. Also --watch on the command line.
#include "app/game_archive.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/watch_player.h"
#include "media/game_error.h"
#include "media/headless/headless.h"
#include "played_game.h"
#include "session/options.h"
#include "shell/running_game.h"
#include "shell/screen_places.h"
#include "shell/snapshot.h"

namespace tamsor::testing {
namespace {

namespace fs = std::filesystem;
using app::ArchivedGame;
using Bytes = std::vector<std::uint8_t>;

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A started game on the headless platform whose input and clock go through the archive, told
// after every frame as the desktop's loop tells it.
struct Machine {
  explicit Machine(const std::string& folder) : archive(folder, log) {
    game.Start();
    display.Start();
  }
  void Frame() {
    const bool recording = archive.Recording().has_value();
    game.RunFrame();
    archive.AfterFrame(game);
    if (recording && !archive.Recording()) ended = TakeSnapshot(game);
  }
  void Frames(int n) { player.Frames(n); }
  void Click(int x, int y) { player.Click(x, y); }
  // A new game dealt from the same clock every time.
  void PlayAGame() {
    player.ToTheMenu();
    clock.Set(12345);
    player.Play();
  }
  void PlaceAPiece() { player.PlaceAPiece(); }

  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput rawInput;
  headless::FixedClock rawClock;
  headless::ScriptedInput& input = rawInput;
  headless::FixedClock& clock = rawClock;
  std::ostringstream log;
  app::GameArchive archive;
  app::ArchiveInput archiveInput{rawInput, archive};
  app::ArchiveClock archiveClock{rawClock, archive};
  Boxes boxes;
  RunningGame game{Platform{display, sound, archiveInput, archiveClock}, boxes};
  // The game after the frame whose end ended the recording.
  Bytes ended;
  Player player{game, input, [this] { Frame(); }};
};

// "" when the two snapshots are equal, else where they first differ.
std::string Differ(const Bytes& a, const Bytes& b) {
  if (a == b) return {};
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ", first differing byte at " + std::to_string(i);
}

// A recording played to its end into a fresh game, as --watch plays it; the game's snapshot
// after it.
Bytes Replayed(const std::string& script, std::uint64_t& frames) {
  app::RecordingPlayer player(script);
  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  Boxes boxes;
  RunningGame game(Platform{display, sound, player.Input(), player.Clock()}, boxes);
  EXPECT_TRUE(game.Start());
  display.Start();
  player.Begin(game);
  while (player.Next(game)) {
  }
  frames = player.FramesRun();
  EXPECT_EQ(frames, player.TotalFrames());
  return TakeSnapshot(game);
}

TEST(GameArchive, KeepsTheNewestTwentyAndEachPicturesFastestFinishedGame) {
  auto game = [](std::uint64_t number, bool finished, bool whole, std::uint64_t frames,
                 const char* picture) {
    return ArchivedGame{number, finished, whole, frames, picture};
  };
  struct Case {
    const char* what;
    std::vector<ArchivedGame> games;
    std::vector<std::uint64_t> deleted;
  };
  std::vector<ArchivedGame> many;
  for (std::uint64_t n = 1; n <= 25; ++n) many.push_back(game(n, false, true, 100, "a"));
  std::vector<ArchivedGame> fastOld = many;
  fastOld[1] = game(2, true, true, 500, "a");    // the fastest of "a", old
  fastOld[2] = game(3, true, true, 900, "a");    // slower: goes with its age
  fastOld[3] = game(4, true, false, 10, "a");    // resumed: its time is not the game's
  fastOld[4] = game(5, true, true, 700, "b");    // the only one of "b"
  fastOld[24] = game(25, true, true, 400, "a");  // newer and faster than #2: #2 goes
  std::vector<ArchivedGame> tie = many;
  tie[0] = game(1, true, true, 500, "a");
  tie[1] = game(2, true, true, 500, "a");  // as fast as #1, later: #1 stays
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"twenty or fewer stay", std::vector<ArchivedGame>(many.begin(), many.begin() + 20), {}},
      {"the oldest beyond twenty go, newest number first", many, {5, 4, 3, 2, 1}},
      {"each picture's fastest whole finished game stays", fastOld, {4, 3, 2, 1}},
      {"of equal times the first stays", tie, {5, 4, 3, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::GamesToDelete(c.games), c.deleted) << c.what;
  }
}

TEST(GameArchive, AFinishedGameIsRecordedFromItsStartAndPlaysBackToTheSameGame) {
  TempFolder state("archive");
  const std::string folder = state.Path() + "/tamsor-game";
  Machine m(folder);
  m.game.Form().Fingerprint();  // worked out at start, as the desktop does
  m.archive.Started(m.game);
  m.PlayAGame();
  ASSERT_EQ(m.archive.Recording(), std::optional<std::uint64_t>(1));
  while (m.game.State().piecesLeft > 0 && !::testing::Test::HasFatalFailure()) m.PlaceAPiece();
  EXPECT_EQ(m.archive.Recording(), std::nullopt) << "the finished game is still recorded";
  const Bytes end = TakeSnapshot(m.game);
  EXPECT_EQ(m.ended, end);
  m.Frames(20);
  m.archive.Close(m.game);
  EXPECT_EQ(m.log.str(), "");
  // For the record: the frame's thread's longest step at a game's start or end (the
  // snapshot and the result written, the folder listed and pruned).
  std::cout << "beginning or ending a recording took at most " << m.archive.LongestStepMicros()
            << " us\n";

  const std::string script = folder + "/" + app::RecordingName(1);
  const std::string text = FileText(script);
  EXPECT_NE(text.find("\nrestore " + app::SnapshotName(1) + "\n"), std::string::npos) << text;
  const std::vector<ArchivedGame> listed = app::ListArchive(folder);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].finished);
  EXPECT_TRUE(listed[0].whole);
  EXPECT_EQ(listed[0].picture.substr(0, 2), "0-");
  EXPECT_EQ(app::LastFinishedRecording(folder), script);
  // Played back from its snapshot, the recording ends on the very game that finished.
  std::uint64_t frames = 0;
  EXPECT_EQ(Differ(Replayed(script, frames), end), "");
  EXPECT_EQ(frames, listed[0].frames);
}

TEST(GameArchive, AnAbandonedGameIsUnfinishedAndTheOldestRecordingsGo) {
  TempFolder state("archive");
  const std::string folder = state.Path();
  // Twenty-one earlier games; #1 the fastest finished game of a picture, #2 an ordinary one.
  for (std::uint64_t n = 1; n <= 21; ++n) {
    WriteText(folder + "/" + app::RecordingName(n), "frames 1\n");
    WriteText(folder + "/" + app::SnapshotName(n), "x");
  }
  WriteText(folder + "/" + app::ResultName(1), "finished yes\nwhole yes\nframes 9\npicture p\n");
  WriteText(folder + "/" + app::ResultName(2), "finished yes\nwhole yes\nframes 99\npicture p\n");
  Machine m(folder);
  m.PlayAGame();
  ASSERT_EQ(m.archive.Recording(), std::optional<std::uint64_t>(22));
  m.PlaceAPiece();
  m.Frames(10);
  m.Click(56, 18);  // the toolbar's menu button
  ASSERT_EQ(m.game.State().screen, kScreenMenu);
  EXPECT_EQ(m.archive.Recording(), std::nullopt);
  EXPECT_NE(FileText(folder + "/" + app::ResultName(22)).find("finished no"), std::string::npos);
  for (const char* name :
       {"recording-000002.script", "recording-000002.snapshot", "recording-000002.result"}) {
    EXPECT_FALSE(fs::exists(folder + "/" + name)) << name << " was kept";
  }
  for (const char* name : {"recording-000001.script", "recording-000001.result",
                           "recording-000003.script", "recording-000022.script"}) {
    EXPECT_TRUE(fs::exists(folder + "/" + name)) << name << " was deleted";
  }
  // The last finished game is still #1: an abandoned one is not watched by default.
  EXPECT_EQ(app::LastFinishedRecording(folder), folder + "/recording-000001.script");
  // The recording ends with the frame that took the menu button's press.
  std::uint64_t frames = 0;
  ASSERT_FALSE(m.ended.empty());
  EXPECT_EQ(Differ(Replayed(folder + "/" + app::RecordingName(22), frames), m.ended), "");
  EXPECT_EQ(m.log.str(), "");
}

TEST(GameArchive, AResumedGameIsRecordedFromWhereItResumed) {
  TempFolder state("archive");
  const std::string folder = state.Path();
  Bytes kept;
  {
    Machine m("");
    m.PlayAGame();
    m.PlaceAPiece();
    kept = TakeSnapshot(m.game);
  }
  Machine m(folder);
  RestoreSnapshot(m.game, kept);
  m.archive.Started(m.game);
  ASSERT_EQ(m.archive.Recording(), std::optional<std::uint64_t>(1));
  m.PlaceAPiece();
  m.Frames(5);
  const Bytes closed = TakeSnapshot(m.game);
  m.archive.Close(m.game);
  const std::vector<ArchivedGame> listed = app::ListArchive(folder);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_FALSE(listed[0].finished);
  EXPECT_FALSE(listed[0].whole);
  std::uint64_t frames = 0;
  EXPECT_EQ(Differ(Replayed(folder + "/" + app::RecordingName(1), frames), closed), "");
  EXPECT_EQ(frames, listed[0].frames);
}

TEST(GameArchive, AnUnwritableFolderIsToldOnceAndNothingIsRecorded) {
  TempFolder state("archive");
  WriteText(state.Path() + "/file", "");
  Machine m(state.Path() + "/file/tamsor-game");  // a folder under a file cannot be made
  m.PlayAGame();
  EXPECT_EQ(m.archive.Recording(), std::nullopt);
  m.Click(56, 18);
  m.Click(500, 558);
  m.Frames(30);
  m.archive.Close(m.game);
  const std::string log = m.log.str();
  EXPECT_NE(log.find("cannot be recorded"), std::string::npos) << log;
  EXPECT_EQ(log.find("cannot be recorded"), log.rfind("cannot be recorded")) << log;
}

TEST(RecordingPlayer, ARecordingThatCannotBePlayedIsRefusedNamingTheFileAndTheReason) {
  TempFolder folder("archive");
  const std::string dir = folder.Path();
  WriteText(dir + "/cut.snapshot", "not a snapshot");
  struct Case {
    const char* text;  // nullptr: no file at all
    const char* reason;
    bool atStart;  // refused on reading, else at the first frame
  };
  const std::vector<Case> cases = {
      {nullptr, "no such file", true},
      {"frames 3\njump 4\n", "line 2: unknown command 'jump'", true},
      {"move 1\n", "line 1: 'move' takes 2 arguments", true},
      {"restore ../x.snapshot\nframes 1\n", "by bare name", true},
      {"restore gone.snapshot\nframes 1\n", "gone.snapshot", true},
      {"# nothing\nmove 1 2\n", "no frame to show", true},
      {"frames 0\nframes 1", "no frame to show", true},  // the cut last line is not run
      {"restore cut.snapshot\nframes 1\n", "line 1: cut.snapshot: ", false},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/game.script";
    fs::remove(path);
    if (c.text != nullptr) WriteText(path, c.text);
    std::string message;
    try {
      app::RecordingPlayer player(path);
      EXPECT_FALSE(c.atStart) << c.reason;
      headless::HeadlessDisplay display;
      headless::RecordingSoundBank sound;
      Boxes boxes;
      RunningGame game(Platform{display, sound, player.Input(), player.Clock()}, boxes);
      game.Start();
      player.Begin(game);
    } catch (const media::GameError& e) {
      message = e.what();
    }
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  fs::create_directory(dir + "/folder.script");
  EXPECT_THROW(app::RecordingPlayer(dir + "/folder.script"), media::GameError);
}

TEST(GameOptions, WatchTakesAnOptionalFile) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string path;
  };
  const std::vector<Case> cases = {
      {{"--watch"}, true, ""},
      {{"--watch", "a.script"}, true, "a.script"},
      {{"--watch=-odd.script"}, true, "-odd.script"},
      {{"--watch", "--help"}, true, ""},
      {{"--watch="}, false, ""},
      {{"--watch", "--fresh"}, false, ""},
      {{"--record", "r.script", "--watch"}, false, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<session::GameOptions> o = session::ParseGameOptions(c.args, error);
    ASSERT_EQ(o.has_value(), c.ok) << c.args[0] << ": " << error;
    if (!o) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_TRUE(o->watch);
    EXPECT_EQ(o->watchPath, c.path);
  }
}

}  // namespace
}  // namespace tamsor::testing
