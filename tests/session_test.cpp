// session_test.cpp: recording a session as a simulator script and replaying it exactly; the
// game's command line; where F12 puts its pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "media/game_error.h"
#include "media/headless/headless.h"
#include "session/options.h"
#include "session/recorder.h"
#include "session/screenshot.h"
#include "shell/form.h"
#include "sim/simulator.h"
#include "soak.h"

namespace tamsor::testing {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tamsor-session-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A script file replayed in the simulator: its output lines and the simulator, for its state.
struct Replay {
  explicit Replay(const std::string& path) {
    std::ifstream script(path);
    status = sim.Run(script);
    lines = Lines(out.str());
  }
  std::ostringstream out;
  std::ostringstream err;
  sim::Simulator sim{out, err};
  int status = -1;
  std::vector<std::string> lines;
};

// A restless player's random session, recorded as it runs, replays in the simulator with the
// same shared state and sounds in every frame and the same pieces at the end; the file is
// complete up to the last finished frame at any moment.
TEST(SessionRecording, ARecordedSessionReplaysFrameForFrame) {
  TempFolder dir;
  const std::string path = dir.Path() + "/session.txt";
  const std::string halfway = dir.Path() + "/halfway.txt";
  const std::string shot = dir.Path() + "/replayed.png";
  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  std::vector<std::string> expected;
  GameState last;
  {
    session::Recorder recorder(path);
    session::RecordingInput recordedInput(input, recorder);
    session::RecordingClock recordedClock(clock, recorder);
    TForm1 form(Platform{display, sound, recordedInput, recordedClock});
    form.FormCreate();
    display.Start();
    soak::InputGenerator player(20041);
    constexpr int kFrames = 12000;
    for (int frame = 1; frame <= kFrames && !form.Closed(); ++frame) {
      const soak::FrameInput in = player.Next(form.State());
      if (in.setClock) clock.Set(in.clock);
      if (in.focus >= 0) input.SetFocus(in.focus == 1);
      if (in.keyUp >= 0) input.HoldUp(in.keyUp == 1);
      if (in.keyDown >= 0) input.HoldDown(in.keyDown == 1);
      if (in.move) input.MoveTo(in.x, in.y);
      for (int e = 0; e < in.eventCount; ++e) {
        if (in.events[e] == soak::FrameInput::kPress) {
          input.Press();
        } else {
          input.Release();
        }
      }
      sound.Clear();
      form.Timer1Timer();
      recorder.FrameDone();
      expected.push_back(sim::StateJson(form.State(), frame, sound.Calls()));
      if (frame == kFrames / 2) {
        fs::copy_file(path, halfway);
        recorder.Shot(shot);
        sim::WriteSurfacePng(display.BackSurface(), dir.Path() + "/original.png");
      }
    }
    if (form.Closed()) expected.push_back("{\"closed\":true}");
    last = form.State();
  }
  Replay replay(path);
  ASSERT_EQ(replay.status, 0) << replay.err.str();
  ASSERT_EQ(replay.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(replay.lines[i], expected[i]) << "line " << i;
  EXPECT_EQ(sim::PiecesJson(replay.sim.Form().State()), sim::PiecesJson(last));
  // The session went through games, with seeds read from the clock.
  std::ifstream file(path);
  std::map<std::string, int> commands;
  for (std::string line; std::getline(file, line);) ++commands[line.substr(0, line.find(' '))];
  EXPECT_GT(commands["seed"], 1);
  EXPECT_GT(commands["press"], 50);
  EXPECT_EQ(commands["shot"], 1);
  // The picture the replay wrote is the one the session showed.
  std::ifstream a(dir.Path() + "/original.png", std::ios::binary);
  std::ifstream b(shot, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
            std::string(std::istreambuf_iterator<char>(b), {}));

  // Cut off halfway, as by a crash: everything up to that frame is there.
  const Replay half(halfway);
  ASSERT_EQ(half.lines.size(), 6000u);
  EXPECT_EQ(half.lines.back(), expected[5999]);
}

TEST(SessionRecording, AFileThatCannotBeWrittenIsNamed) {
  try {
    session::Recorder recorder("/nonexistent-folder/session.txt");
    FAIL() << "no error";
  } catch (const media::GameError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/session.txt"), std::string::npos);
  }
}

TEST(GameOptions, RecordHelpAndUnknownOptions) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    bool help;
    std::string record;
  };
  const Case cases[] = {
      {{}, true, false, ""},
      {{"--help"}, true, true, ""},
      {{"-h"}, true, true, ""},
      {{"--record", "s.txt"}, true, false, "s.txt"},
      {{"--record=s.txt"}, true, false, "s.txt"},
      {{"--record"}, false, false, ""},
      {{"--record="}, false, false, ""},
      {{"--fullscreen"}, false, false, ""},
      {{"picture.png"}, false, false, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto options = session::ParseGameOptions(c.args, error);
    ASSERT_EQ(options.has_value(), c.ok) << c.args.size() << error;
    if (!options) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options->help, c.help);
    EXPECT_EQ(options->recordPath, c.record);
  }
}

TEST(Screenshots, PicturesFolderFollowsTheUserDirs) {
  TempFolder home;
  fs::create_directories(home.Path() + "/.config");
  fs::create_directories(home.Path() + "/Bilder");
  static std::map<std::string, std::string> env;
  auto getenv = [](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  env = {{"HOME", home.Path()}};
  EXPECT_EQ(session::PicturesFolder(getenv), home.Path());  // no user-dirs file
  std::ofstream(home.Path() + "/.config/user-dirs.dirs")
      << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(session::PicturesFolder(getenv), home.Path() + "/Bilder");
  env["XDG_PICTURES_DIR"] = home.Path() + "/missing";  // a folder that does not exist
  EXPECT_EQ(session::PicturesFolder(getenv), home.Path());
  env.clear();
  EXPECT_EQ(session::PicturesFolder(getenv), ".");
}

TEST(Screenshots, NeverOverwriteAndKeepTheGamesCorner) {
  TempFolder dir;
  media::Surface back;
  back.Reset(1000, 700);
  back.Row(599)[799] = 0x123456;
  const std::time_t when = 1'765'000'000;
  const std::string first = session::SaveScreenshot(back, dir.Path(), when);
  const std::string second = session::SaveScreenshot(back, dir.Path(), when);
  EXPECT_NE(first, second);
  EXPECT_EQ(second, first.substr(0, first.size() - 4) + "-2.png");
  EXPECT_TRUE(fs::exists(dir.Path() + "/" + first));
  EXPECT_GT(fs::file_size(dir.Path() + "/" + second), 0u);
  EXPECT_THROW(session::SaveScreenshot(back, dir.Path() + "/missing", when), media::GameError);
}

}  // namespace
}  // namespace tamsor::testing
