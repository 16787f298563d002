// snapshot_test.cpp: a running game kept as bytes and put back: the round trip, every kind of
// refusal (and that a refused snapshot changes nothing), the lists' fingerprint, and the file
// side (read with a cap, written whole or not at all).
#include "shell/snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media/checksum.h"
#include "media/game_error.h"
#include "media/headless/headless.h"
#include "media/web/checksum_stb.h"
#include "session/snapshot_file.h"
#include "shell/running_game.h"
#include "shell/screen_places.h"
#include "sim/simulator.h"

namespace tamsor::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Boxes : media::ErrorReporter {
  void ShowError(const std::string& boxText) override { shown.push_back(boxText); }
  std::vector<std::string> shown;
};

// A started game on the headless platform, run from the build folder's data/.
struct Machine {
  Machine() {
    EXPECT_TRUE(game.Start());
    display.Start();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      sound.Clear();
      game.RunFrame();
    }
  }
  // Straight into a game of picture `choice` (the shutter's midpoint does the same), then a
  // few frames of it.
  void IntoGame(int choice, std::uint64_t seed) {
    game.State().puzzleChoice = choice;
    clock.Set(seed);
    game.Form().initGame();
    Frames(30);
  }
  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  Boxes boxes;
  RunningGame game{Platform{display, sound, input, clock}, boxes};
};

// The message RestoreSnapshot refuses `bytes` with, or "" when it takes them.
std::string Refusal(Machine& m, const Bytes& bytes) {
  try {
    RestoreSnapshot(m.game, bytes);
  } catch (const media::GameError& e) {
    return e.what();
  }
  return "";
}

// A game with something of everything: picture 1, a piece held with sparks trailing, pieces
// placed, the toolbar's switches changed.
Bytes BusySnapshot(Machine& m) {
  m.IntoGame(1, 77);
  GameState& s = m.game.State();
  s.wobbleOn = false;
  s.autoPlace = true;
  // Pick up the piece in the first slot and drag it.
  int first = -1;
  for (int i = 0; i < kPieceTableSize; ++i)
    if (s.pieces[i].state == kInTray && s.pieces[i].targetY == place::kFirstSlotY) first = i;
  m.input.MoveTo(s.pieces[first].x, s.pieces[first].y);
  m.input.Press();
  m.Frames(1);
  m.input.MoveTo(300, 300);
  m.Frames(5);
  EXPECT_TRUE(s.holding);
  return TakeSnapshot(m.game);
}

TEST(Snapshot, RoundTripGivesTheSameBytesAndTheSameFrames) {
  Machine a;
  const Bytes taken = BusySnapshot(a);
  EXPECT_EQ(taken.size(), kSnapshotSize);
  Machine b;
  RestoreSnapshot(b.game, taken);
  EXPECT_EQ(TakeSnapshot(b.game), taken);
  EXPECT_EQ(b.game.Frames(), a.game.Frames());
  EXPECT_EQ(b.game.Form().DXImagePuzzle, &b.game.Form().DXPuzzle1);
  // The music goes on: stopped and started again outside any frame.
  EXPECT_EQ(b.sound.Calls(), (std::vector<std::string>{"stop 8", "play 8"}));
  // The same input gives the same frames from here: the held piece dropped, more sparks.
  for (Machine* m : {&a, &b}) {
    m->input.MoveTo(400, 200);
    m->Frames(3);
    m->input.Release();
    m->Frames(40);
  }
  EXPECT_EQ(TakeSnapshot(b.game), TakeSnapshot(a.game));
  EXPECT_EQ(b.display.BackSurface().pixels, a.display.BackSurface().pixels);
}

// The intro draws only its plate and caption: restored over a game's picture, the rest of the
// screen must still be the black it draws on, so the next frame is the uninterrupted one's.
TEST(Snapshot, AnIntroRestoredOverAGameLooksAsItWould) {
  Machine a;
  a.Frames(40);
  const Bytes intro = TakeSnapshot(a.game);
  a.Frames(1);
  Machine b;
  b.IntoGame(0, 5);
  RestoreSnapshot(b.game, intro);
  b.Frames(1);
  EXPECT_EQ(b.game.State().screen, kScreenIntroFadeIn1);
  EXPECT_TRUE(b.display.BackSurface().pixels == a.display.BackSurface().pixels);
  // No music on the intro: the game's is stopped.
  EXPECT_EQ(TakeSnapshot(b.game), TakeSnapshot(a.game));
}

// Sets the 32-bit field at `offset` and mends the checksum, as a corrupt-but-checksummed file
// would have it.
Bytes WithField(Bytes bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  const std::size_t end = bytes.size() - 4;
  const std::uint32_t crc = media::Crc32(std::span(bytes).first(end));
  for (int i = 0; i < 4; ++i) bytes[end + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return bytes;
}

// Where fields lie (docs/snapshot.md): the header, then the state.
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kFingerprintAt = 12;
constexpr std::size_t kStateAt = 8 + 4 + 16 + 8 + 1;
constexpr std::size_t kScreenAt = kStateAt + 4 * 2 + 2 + 4 * 5 + 8 + 4 * 6 + 6 + 4 * 2;
constexpr std::size_t kPiecesAt = kStateAt + 4 * 2 + 2 + 4 * 5 + 8 + 4 * 6 + 6 + 4 * 8 + 2 + 8;
constexpr std::size_t kSparksAt = kPiecesAt + kPieceTableSize * 36;

TEST(Snapshot, ARefusedSnapshotSaysWhyAndChangesNothing) {
  Machine a;
  const Bytes good = BusySnapshot(a);
  Machine b;
  b.Frames(50);
  const Bytes before = TakeSnapshot(b.game);
  const media::PixelVector picture = b.display.BackSurface().pixels;
  Bytes flipped = good;
  flipped[kPiecesAt + 100] ^= 0x10;
  Bytes longer = good;
  longer.push_back(0);
  struct Case {
    const char* what;
    Bytes bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"empty", {}, "truncated (0 of " + std::to_string(kSnapshotSize) + " bytes)"},
      {"not a snapshot", Bytes{'P', 'K', 3, 4}, "not a snapshot of this game"},
      {"a flipped byte", flipped, "corrupt: the checksum does not match the content"},
      {"a byte more", longer,
       "corrupt: " + std::to_string(kSnapshotSize + 1) + " bytes where a snapshot has " +
           std::to_string(kSnapshotSize)},
      {"a newer version", WithField(good, kVersionAt, 2),
       "made by a newer version of the game (snapshot version 2)"},
      {"version 0", WithField(good, kVersionAt, 0), "not a snapshot of this game (version 0)"},
      {"other lists", WithField(good, kFingerprintAt + 8, 12345), "taken with other pictures"},
      {"a screen", WithField(good, kScreenAt, 9), "corrupt: screen is 9"},
      {"a piece's state", WithField(good, kPiecesAt + 36 * 5, 7), "corrupt: piece 5's state is 7"},
      {"a piece past the puzzle", WithField(good, kPiecesAt + 36 * 110, kInTray),
       "corrupt: piece 110's state is 1"},
      {"a rocking angle", WithField(good, kPiecesAt + 36 * 2 + 28, 6),
       "corrupt: piece 2's angle is 6"},
      {"a spark's image", WithField(good, kSparksAt + 29 * 3 + 16, 3),
       "corrupt: spark 3's image is 3"},
      {"a spark that never fades",
       WithField(WithField(good, kSparksAt + 29 * 4 + 20, 1), kSparksAt + 29 * 4 + 25, 0),
       "corrupt: spark 4's fade is 0"},
      {"a switch", WithField(good, kStateAt + 8, 0x0202),
       "corrupt: a switch is neither on nor off"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Refusal(b, c.bytes), c.reason) << c.what;
    EXPECT_EQ(TakeSnapshot(b.game), before) << c.what;
    EXPECT_EQ(b.display.BackSurface().pixels, picture) << c.what;
    EXPECT_TRUE(b.sound.Calls().empty()) << c.what;
  }
  // Cut anywhere, it is refused as truncated.
  for (std::size_t n = 0; n < good.size(); ++n) {
    const std::string why = Refusal(b, Bytes(good.begin(), good.begin() + n));
    ASSERT_EQ(why.rfind("truncated (" + std::to_string(n) + " of ", 0), 0u) << n << ": " << why;
  }
  EXPECT_EQ(TakeSnapshot(b.game), before);
  EXPECT_EQ(Refusal(b, good), "");
}

// The page computes the CRC with stb's code, the desktop with zlib's: the same numbers, also
// when continued piece by piece.
TEST(Snapshot, ThePagesChecksumIsTheDesktops) {
  const std::string check = "123456789";
  const Bytes nine(check.begin(), check.end());
  EXPECT_EQ(media::Crc32(nine), 0xCBF43926u);
  EXPECT_EQ(media::Crc32Stb(nine), 0xCBF43926u);
  Bytes many(100'003);
  for (std::size_t i = 0; i < many.size(); ++i)
    many[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const std::span<const std::uint8_t> all(many);
  EXPECT_EQ(media::Crc32Stb(all), media::Crc32(all));
  EXPECT_EQ(media::Crc32Stb(all.subspan(777), media::Crc32Stb(all.first(777))), media::Crc32(all));
  EXPECT_EQ(media::Crc32Stb({}), 0u);
}

// The fingerprint follows the lists' content and is kept until a list is said to be replaced;
// a snapshot taken with other lists is refused.
TEST(Snapshot, TheFingerprintFollowsTheLists) {
  Machine a;
  const Bytes taken = BusySnapshot(a);
  Machine b;
  const ListsFingerprint before = b.game.Form().Fingerprint();
  EXPECT_EQ(before, ComputeListsFingerprint(a.game.Form()));
  // One pixel of one spark picture is enough.
  b.game.Form().DXImageParticles.Items()[1].pixels[5] ^= 1;
  EXPECT_EQ(b.game.Form().Fingerprint(), before);
  b.game.Form().ListsReplaced();
  const ListsFingerprint after = b.game.Form().Fingerprint();
  EXPECT_NE(after[3], before[3]);
  EXPECT_EQ(std::vector(after.begin(), after.begin() + 3),
            std::vector(before.begin(), before.begin() + 3));
  EXPECT_EQ(Refusal(b, taken), "taken with other pictures");
}

// When the desktop and the page keep a snapshot: a game being played, or the shutter closing or
// opening on a new one; not the intro, the menu, the about screen, a finished game or one left
// through the menu button.
TEST(Snapshot, AGameIsOnWhilePlayedOrDealt) {
  struct Case {
    const char* what;
    Screen screen;
    int piecesLeft;
    bool menuRequested;
    int transitionFrame;
    int transitionAction;
    bool on;
  };
  const Case cases[] = {
      {"playing", kScreenGame, 50, false, -1, kActionNewGame, true},
      {"the last piece to place", kScreenGame, 1, false, -1, kActionNewGame, true},
      {"finished", kScreenGame, 0, false, -1, kActionNewGame, false},
      {"leaving through the menu button", kScreenGame, 50, true, -1, kActionNewGame, false},
      {"the shutter closing on the menu's play", kScreenMenu, 0, false, 4, kActionNewGame, true},
      {"the shutter opening on the new game", kScreenGame, 108, false, 15, kActionNewGame, true},
      {"the menu", kScreenMenu, 0, false, -1, kActionNewGame, false},
      {"the shutter closing on the about screen", kScreenMenu, 0, false, 4, kActionAbout, false},
      {"the about screen", kScreenAbout, 30, false, -1, kActionAbout, false},
      {"the intro", kScreenIntroFadeIn2, 0, false, -1, kActionClose, false},
      {"the intro's shutter", kScreenIntroFadeOut2, 0, false, 5, kActionMenu, false},
  };
  for (const Case& c : cases) {
    GameState s;
    s.screen = c.screen;
    s.piecesLeft = c.piecesLeft;
    s.menuRequested = c.menuRequested;
    s.transitionFrame = c.transitionFrame;
    s.transitionAction = c.transitionAction;
    EXPECT_EQ(GameOn(s), c.on) << c.what;
  }
}

// A folder of its own for the file tests, removed after.
struct Folder {
  Folder()
      : path(std::filesystem::temp_directory_path() /
             ("tamsor-snapshot-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  // The names in the folder.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::filesystem::path path;
};

std::string ReadError(const std::string& path) {
  try {
    session::ReadSnapshotFile(path);
  } catch (const media::GameError& e) {
    return e.what();
  }
  return "";
}

TEST(SnapshotFile, ReadsOnlyARegularFileOfASnapshotsSize) {
  Folder f;
  const Bytes bytes = {1, 2, 3, 250};
  session::WriteSnapshotFile(f / "game.snap", bytes);
  EXPECT_EQ(session::ReadSnapshotFile(f / "game.snap"), bytes);
  std::filesystem::resize_file(f / "game.snap", session::kMaxSnapshotFile);
  EXPECT_EQ(session::ReadSnapshotFile(f / "game.snap").size(), session::kMaxSnapshotFile);
  std::filesystem::resize_file(f / "game.snap", session::kMaxSnapshotFile + 1);
  ASSERT_EQ(::mkfifo((f / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(f / "folder");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {f / "missing.snap", f / "missing.snap: no such file"},
      {f / "folder", f / "folder: not a regular file"},
      // Refused without waiting for a writer.
      {f / "pipe", f / "pipe: not a regular file"},
      {f / "game.snap", f / "game.snap: too large for a snapshot (1048577 bytes, at most 1048576)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.path), c.error);
}

TEST(SnapshotFile, AWriteReplacesTheFileWholeOrLeavesItAlone) {
  Folder f;
  const Bytes old = {9, 9, 9};
  const Bytes fresh(5000, 7);
  session::WriteSnapshotFile(f / "game.snap", old);
  session::WriteSnapshotFile(f / "game.snap", fresh);
  EXPECT_EQ(session::ReadSnapshotFile(f / "game.snap"), fresh);
  // No temporary file is left beside it.
  EXPECT_EQ(f.Names(), std::vector<std::string>{"game.snap"});

  // A write that cannot replace its target (a folder stands there) leaves no temporary file.
  std::filesystem::create_directory(f / "taken");
  try {
    session::WriteSnapshotFile(f / "taken", fresh);
    ADD_FAILURE() << "a folder was replaced";
  } catch (const media::GameError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(f / "taken: cannot replace: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"game.snap", "taken"}));
  EXPECT_THROW(session::WriteSnapshotFile(f / "no/such/folder.snap", fresh), media::GameError);

  // A folder that cannot be written to keeps the old file (root writes anywhere: not checked).
  if (::geteuid() != 0) {
    std::filesystem::permissions(
        f.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    try {
      session::WriteSnapshotFile(f / "game.snap", old);
      ADD_FAILURE() << "wrote into a read-only folder";
    } catch (const media::GameError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(f / "game.snap: cannot make a temporary file", 0), 0u)
          << e.what();
    }
    EXPECT_EQ(session::ReadSnapshotFile(f / "game.snap"), fresh);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"game.snap", "taken"}));
  }
}

// tamsor-sim's save and restore: the frame numbers go on; a refused restore is a script error
// naming the line, the file and the reason; a script file keeps its snapshots in the working
// folder.
TEST(SnapshotFile, TheSimulatorSavesAndRestores) {
  Folder f;
  const auto run = [](const std::string& text, std::string& out, std::string& err) {
    std::ostringstream o;
    std::ostringstream e;
    sim::Simulator sim(o, e);
    std::istringstream script(text);
    const int status = sim.Run(script);
    out = o.str();
    err = e.str();
    return status;
  };
  std::string out;
  std::string err;
  ASSERT_EQ(run("move -10 -10\nframes 300\nsave " + (f / "menu.snap") + "\n", out, err), 0) << err;
  ASSERT_EQ(run("restore " + (f / "menu.snap") + "\nframes 1\n", out, err), 0) << err;
  EXPECT_EQ(out.rfind("{\"frame\":301,", 0), 0u) << out;
  EXPECT_NE(out.find("\"screen\":1,"), std::string::npos) << out;
  // Cut short: refused, and the script ends there.
  std::filesystem::resize_file(f / "menu.snap", 100);
  EXPECT_EQ(run("frames 2\nrestore " + (f / "menu.snap") + "\nframes 1\n", out, err),
            sim::Simulator::kScriptError);
  EXPECT_EQ(err, "script line 2: " + (f / "menu.snap") + ": truncated (100 of " +
                     std::to_string(kSnapshotSize) + " bytes)\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  EXPECT_EQ(run("save " + (f / "no/folder.snap") + "\n", out, err), sim::Simulator::kScriptError);
  EXPECT_EQ(err.rfind("script line 1: " + (f / "no/folder.snap") + ": ", 0), 0u) << err;

  struct Case {
    const char* script;
    std::string refused;
  };
  const Case cases[] = {
      {"save game.snap\nrestore game.snap\n", ""},
      {"frames 1\nsave ../game.snap\n",
       "script line 2: save ../game.snap: not a bare file name; a script file keeps its "
       "snapshots only in the working folder"},
      {"restore /tmp/game.snap\n",
       "script line 1: restore /tmp/game.snap: not a bare file name; a script file keeps its "
       "snapshots only in the working folder"},
      {"restore ..\n",
       "script line 1: restore ..: not a bare file name; a script file keeps its snapshots only "
       "in the working folder"},
  };
  for (const Case& c : cases) {
    std::istringstream script(c.script);
    EXPECT_EQ(sim::CheckShotNames(script), c.refused) << c.script;
  }
}

}  // namespace
}  // namespace tamsor::testing
