// data_files_test.cpp: where the game finds its image lists: ./data, the player's folder
// file by file, the installed folder beside the executable; and a form started that way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "media/data_files.h"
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

TEST(DataSearch, LocalFolderThenPlayersFileThenInstalled) {
  Scratch s("search");
  const std::string local = (s.dir / "data").string(), player = (s.dir / "player").string(),
                    installed = (s.dir / "share").string();
  Touch(s.dir / "player" / "puzzle1.dxg");
  fs::create_directories(s.dir / "player" / "puzzle0.dxg");  // a folder is no list
  const media::DataSearch search(local, player, installed);
  struct Case {
    const char* name;
    std::string expected;
  };
  // No ./data: the player's own puzzle1 replaces the built-in one, nothing else does.
  for (const Case& c : {Case{"puzzle1.dxg", player + "/puzzle1.dxg"},
                        Case{"puzzle0.dxg", installed + "/puzzle0.dxg"},
                        Case{"layout.dxg", installed + "/layout.dxg"}}) {
    EXPECT_EQ(search.Path(c.name), c.expected) << c.name;
  }
  // A ./data folder (a build folder) holds everything, even an empty one.
  fs::create_directories(local);
  EXPECT_EQ(search.Path("puzzle1.dxg"), local + "/puzzle1.dxg");
  EXPECT_EQ(search.Path("layout.dxg"), local + "/layout.dxg");
  // Nothing installed, no local folder: the error will name ./data.
  fs::remove_all(local);
  EXPECT_EQ(media::DataSearch(local, player, "").Path("layout.dxg"), local + "/layout.dxg");
  EXPECT_EQ(media::DataSearch(local, "", installed).Path("puzzle1.dxg"),
            installed + "/puzzle1.dxg");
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
