// data_files_test.cpp: where the game finds its image lists: ./data and the player's folder
// file by file, the installed folder beside the executable; and a form started that way, with
// the player's bad files skipped and told.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "media/data_files.h"
#include "media/dxg.h"
#include "media/game_error.h"
#include "media/headless/headless.h"
#include "shell/form.h"

namespace tamsor::testing {
namespace {

namespace fs = std::filesystem;

// A scratch folder, removed with everything in it at the end of the test.
struct Scratch {
  explicit Scratch(const std::string& tag)
      : dir(fs::temp_directory_path() / ("tamsor-" + tag + "-" + std::to_string(getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
  fs::path dir;
};

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr) << file;
  std::fclose(f);
}

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class EnvSet {
 public:
  EnvSet(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvSet() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// File by file: ./data's NAME, the player's NAME, the installed NAME; a folder without NAME
// (an empty ./data, a `data` folder of something else) hides nothing.
TEST(DataSearch, EachFileFromTheFirstFolderThatHoldsIt) {
  Scratch s("search");
  const std::string local = (s.dir / "data").string(), player = (s.dir / "player").string(),
                    installed = (s.dir / "share").string();
  for (const char* name : {"layout.dxg", "puzzle0.dxg", "puzzle1.dxg"})
    Touch(s.dir / "share" / name);
  Touch(s.dir / "player" / "puzzle1.dxg");
  Touch(s.dir / "data" / "puzzle0.dxg");
  Touch(s.dir / "data" / "puzzle1.dxg");
  fs::create_directories(s.dir / "player" / "puzzle0.dxg");               // a folder is no list
  ASSERT_EQ(mkfifo((s.dir / "player" / "layout.dxg").c_str(), 0644), 0);  // a FIFO is told
  struct Case {
    const char* name;
    std::vector<std::string> expected;
  };
  const media::DataSearch search(local, player, installed);
  for (const Case& c : {
           Case{"puzzle1.dxg",
                {local + "/puzzle1.dxg", player + "/puzzle1.dxg", installed + "/puzzle1.dxg"}},
           Case{"puzzle0.dxg", {local + "/puzzle0.dxg", installed + "/puzzle0.dxg"}},
           Case{"layout.dxg", {player + "/layout.dxg", installed + "/layout.dxg"}},
           // Nowhere: the installed file, which the error names.
           Case{"Particles.dxg", {installed + "/Particles.dxg"}},
       }) {
    EXPECT_EQ(search.Candidates(c.name), c.expected) << c.name;
    EXPECT_EQ(search.Path(c.name), c.expected.back()) << c.name;
  }
  // Nothing installed (a build folder): the last file found is the game's own; found nowhere,
  // ./data's is named.
  const media::DataSearch build(local, player, (s.dir / "none").string());
  EXPECT_EQ(build.Candidates("puzzle0.dxg"), std::vector<std::string>{local + "/puzzle0.dxg"});
  EXPECT_EQ(media::DataSearch(local, "", "").Candidates("Particles.dxg"),
            std::vector<std::string>{local + "/Particles.dxg"});
}

TEST(DataSearch, PlayersFolderFollowsXdgDataHome) {
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/share", "/home/p", "/x/share/tamsor-game/data"},
      {"/x/share//", "/home/p", "/x/share/tamsor-game/data"},
      {std::nullopt, "/home/p", "/home/p/.local/share/tamsor-game/data"},
      {"", "/home/p", "/home/p/.local/share/tamsor-game/data"},
      {"relative/share", "/home/p", "/home/p/.local/share/tamsor-game/data"},
      {std::nullopt, std::nullopt, ""},
      {std::nullopt, "not/absolute", ""},
  };
  for (const Case& c : cases) {
    EnvSet xdg("XDG_DATA_HOME", c.xdg);
    EnvSet home("HOME", c.home);
    EXPECT_EQ(media::PlayerDataDir(), c.expected)
        << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

// The installed folder is found from the executable's folder, wherever the tree was moved.
TEST(DataSearch, InstalledFolderIsRelativeToTheExecutable) {
  Scratch s("exe");
  EnvSet xdg("XDG_DATA_HOME", (s.dir / "xdg").string());
  const fs::path old = fs::current_path();
  fs::current_path(s.dir);  // no ./data here
  const std::string got = media::DataSearch::ForExecutable("/opt/moved/bin/").Path("layout.dxg");
  fs::current_path(old);
  EXPECT_EQ(got, "/opt/moved/share/tamsor-game/data/layout.dxg");
}

// A form started from an installed tree, a player's folder and a working folder.
struct FormOnSearch {
  explicit FormOnSearch(const std::string& tag) : scratch(tag) {
    const fs::path built = fs::current_path() / "data";  // tests run in the build folder
    fs::create_directories(scratch.dir / "share");
    fs::create_directories(scratch.dir / "player");
    for (const char* name : {"layout.dxg", "puzzle0.dxg", "puzzle1.dxg", "Particles.dxg"})
      fs::copy_file(built / name, scratch.dir / "share" / name);
  }
  fs::path Installed(const char* name) const { return scratch.dir / "share" / name; }
  fs::path Players(const char* name) const { return scratch.dir / "player" / name; }
  std::string Bytes(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const fs::path& file, const std::string& bytes) const {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  media::DataSearch Search(const std::string& local = "none") const {
    return media::DataSearch((scratch.dir / local).string(), (scratch.dir / "player").string(),
                             (scratch.dir / "share").string());
  }

  Scratch scratch;
  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
};

bool SameList(const media::ImageList& list, const fs::path& file) {
  media::ImageList expected;
  media::LoadImageList(expected, file.string());
  if (list.Count() != expected.Count()) return false;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Item(i).pixels != expected.Item(i).pixels) return false;
  }
  return true;
}

// A bad file of the player's never locks the game out: it is skipped for the installed one,
// the player is told once which file and why, and the screens that draw the list run.
TEST(DataSearch, ABadFileOfThePlayersIsSkippedAndTold) {
  FormOnSearch f("bad");
  const std::string puzzle = f.Bytes(f.Installed("puzzle0.dxg"));
  const std::string layout = f.Bytes(f.Installed("layout.dxg"));
  std::string futurePuzzle = puzzle;
  futurePuzzle[4] = 2;  // the version after the magic
  // A puzzle list whose pieces are 45 pixels: not what the board is built on.
  std::vector<media::ImageItem> smallPieces = media::ReadImageListFile(f.Installed("puzzle0.dxg"));
  smallPieces[0].patternWidth = smallPieces[0].patternHeight = 45;
  const fs::path smallFile = f.scratch.dir / "small.dxg";
  media::WriteDxgFile(smallFile.string(), smallPieces);
  struct Case {
    const char* name;
    const char* what;
    std::string bytes;   // the player's file
    const char* reason;  // in the notice
    bool unreadable = false;
    bool fifo = false;
    bool huge = false;
  };
  const Case cases[] = {
      {"puzzle0.dxg", "empty", "", "the file is empty"},
      {"puzzle0.dxg", "truncated", puzzle.substr(0, puzzle.size() / 2), "Invalid image list"},
      {"puzzle0.dxg", "random", std::string(5000, '\x5a'), "Invalid image list"},
      {"puzzle0.dxg", "future version", futurePuzzle, "Invalid image list"},
      {"puzzle0.dxg", "Particles.dxg", f.Bytes(f.Installed("Particles.dxg")),
       "is not a puzzle list: it holds 3 pictures where a puzzle list has 5"},
      {"puzzle0.dxg", "layout.dxg", layout, "is not a puzzle list"},
      {"puzzle0.dxg", "small pieces", f.Bytes(smallFile), "are 45 x 45 pixels"},
      {"puzzle0.dxg", "unreadable", puzzle, "Permission denied", true},
      {"puzzle0.dxg", "FIFO", "", "not a regular file", false, true},
      {"puzzle0.dxg", "over-large", "", "larger than 64 MiB", false, false, true},
      {"layout.dxg", "truncated", layout.substr(0, 100), "Invalid image list"},
      {"layout.dxg", "a puzzle", puzzle, "is not the layout list"},
      {"layout.dxg", "FIFO", "", "not a regular file", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + c.what);
    if (c.unreadable && geteuid() == 0) continue;  // root reads it all the same
    const fs::path mine = f.Players(c.name);
    fs::remove(mine);
    if (c.fifo) {
      ASSERT_EQ(mkfifo(mine.c_str(), 0644), 0);
    } else {
      f.Write(mine, c.bytes);
    }
    if (c.huge) fs::resize_file(mine, std::uintmax_t{65} << 20);  // sparse: no disk
    if (c.unreadable) fs::permissions(mine, fs::perms::none);
    const media::DataSearch search = f.Search();
    TForm1 form(Platform{f.display, f.sound, f.input, f.clock, &search});
    ASSERT_NO_THROW(form.FormCreate());
    EXPECT_TRUE(form.Timer1Enabled());
    ASSERT_EQ(form.DataNotices().size(), 1u);
    const std::string& notice = form.DataNotices()[0];
    EXPECT_NE(notice.find(mine.string()), std::string::npos) << notice;
    EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
    EXPECT_NE(notice.find("uses \"" + f.Installed(c.name).string() + "\" instead"),
              std::string::npos)
        << notice;
    EXPECT_TRUE(SameList(std::string(c.name) == "layout.dxg" ? form.DXImageList1 : form.DXPuzzle0,
                         f.Installed(c.name)));
    // The menu and a game on that picture draw.
    form.State().screen = kScreenMenu;
    EXPECT_NO_THROW(form.Timer1Timer());
    form.DXImagePuzzle = &form.DXPuzzle0;
    form.initGame();
    form.State().screen = kScreenGame;
    EXPECT_NO_THROW(form.Timer1Timer());
    fs::permissions(mine, fs::perms::owner_all);
    fs::remove(mine);
  }
}

// An empty data folder in the working folder (`mkdir ~/data; cd ~`) hides nothing, and one
// holding a good list of the game's is read first.
TEST(DataSearch, AWorkingDataFolderCountsFileByFile) {
  FormOnSearch f("local");
  fs::create_directories(f.scratch.dir / "data");
  const media::DataSearch search = f.Search("data");
  {
    TForm1 form(Platform{f.display, f.sound, f.input, f.clock, &search});
    ASSERT_NO_THROW(form.FormCreate());
    EXPECT_TRUE(form.DataNotices().empty());
  }
  fs::copy_file(f.Installed("puzzle1.dxg"), f.scratch.dir / "data" / "puzzle0.dxg");
  TForm1 form(Platform{f.display, f.sound, f.input, f.clock, &search});
  ASSERT_NO_THROW(form.FormCreate());
  EXPECT_TRUE(form.DataNotices().empty());
  EXPECT_TRUE(SameList(form.DXPuzzle0, f.Installed("puzzle1.dxg")));
  EXPECT_TRUE(SameList(form.DXPuzzle1, f.Installed("puzzle1.dxg")));
}

// A form on the search: the player's own puzzle1 is what the menu shows; a list missing
// everywhere stops start-up with the full path of the installed file in the message.
TEST(DataSearch, FormLoadsThePlayersPuzzleAndNamesTheMissingFile) {
  Scratch s("form");
  const fs::path built = fs::current_path() / "data";  // tests run in the build folder
  fs::create_directories(s.dir / "share");
  fs::create_directories(s.dir / "player");
  for (const char* name : {"layout.dxg", "puzzle0.dxg", "puzzle1.dxg", "Particles.dxg"})
    fs::copy_file(built / name, s.dir / "share" / name);
  fs::copy_file(built / "puzzle0.dxg", s.dir / "player" / "puzzle1.dxg");
  const media::DataSearch search((s.dir / "none").string(), (s.dir / "player").string(),
                                 (s.dir / "share").string());
  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  {
    TForm1 form(Platform{display, sound, input, clock, &search});
    form.FormCreate();
    ASSERT_EQ(form.DXPuzzle1.Count(), form.DXPuzzle0.Count());
    for (int i = 0; i < form.DXPuzzle0.Count(); ++i)
      EXPECT_EQ(form.DXPuzzle1.Item(i).pixels, form.DXPuzzle0.Item(i).pixels) << "item " << i;
  }
  fs::remove(s.dir / "share" / "Particles.dxg");
  TForm1 form(Platform{display, sound, input, clock, &search});
  std::string message;
  try {
    form.FormCreate();
  } catch (const media::GameError& e) {
    message = e.what();
  }
  EXPECT_EQ(
      message.rfind("Cannot open file \"" + (s.dir / "share" / "Particles.dxg").string() + "\"", 0),
      0u)
      << message;
  EXPECT_FALSE(form.Timer1Enabled());
}

}  // namespace
}  // namespace tamsor::testing
