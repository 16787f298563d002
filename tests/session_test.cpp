// session_test.cpp: recording a session as a simulator script and replaying it exactly; the
// game's command line; where F12 puts its pictures.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "media/error_boxes.h"
#include "media/game_error.h"
#include "media/headless/headless.h"
#include "session/options.h"
#include "session/recorder.h"
#include "session/screenshot.h"
#include "session/script.h"
#include "shell/form.h"
#include "shell/running_game.h"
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
      const soak::InputStep in = player.Next(form.State());
      soak::ApplyStep(in, input, clock);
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

// A file that cannot be opened, or that takes no byte (a full disk), is said at the start.
TEST(SessionRecording, AFileThatCannotBeWrittenIsNamed) {
  for (const std::string path : {"/nonexistent-folder/session.txt", "/dev/full"}) {
    try {
      session::Recorder recorder(path);
      ADD_FAILURE() << path << ": no error";
    } catch (const media::GameError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

// The restless player's session through a recorder, `frames` frames or to the form's close;
// returns the simulator's lines for it.
std::vector<std::string> PlayRecorded(session::Recorder& recorder, int frames) {
  headless::HeadlessDisplay display;
  headless::RecordingSoundBank sound;
  headless::ScriptedInput input;
  headless::FixedClock clock;
  session::RecordingInput recordedInput(input, recorder);
  session::RecordingClock recordedClock(clock, recorder);
  std::ostringstream errors;
  media::ErrorBoxes boxes(nullptr, errors);
  RunningGame game(Platform{display, sound, recordedInput, recordedClock}, boxes);
  EXPECT_TRUE(game.Start());
  display.Start();
  soak::InputGenerator player(7);
  std::vector<std::string> lines;
  for (int frame = 1; frame <= frames && game.Running(); ++frame) {
    const soak::InputStep in = player.Next(game.State());
    soak::ApplyStep(in, input, clock);
    sound.Clear();
    game.RunFrame();
    recorder.FrameDone();
    lines.push_back(sim::StateJson(game.State(), frame, sound.Calls()));
  }
  if (game.Closed()) lines.push_back("{\"closed\":true}");
  return lines;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A disk that fills up in the middle of a session (here: a file size limit): the recording
// stops at once and says so once, and the file keeps whole lines up to a finished frame, so it
// replays that far.
TEST(SessionRecording, AFullDiskStopsTheRecordingOnceAndLeavesWholeLines) {
  TempFolder dir;
  const std::string path = dir.Path() + "/session.txt";
  std::vector<std::string> stops;
  std::vector<std::string> expected;
  {
    session::Recorder recorder(path);
    recorder.OnStop([&](const std::string& message) { stops.push_back(message); });
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 3001;  // not at a line's end
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    expected = PlayRecorded(recorder, 3000);
    recorder.Close();
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(recorder.Stopped());
  }
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_NE(stops[0].find(path), std::string::npos) << stops[0];
  EXPECT_NE(stops[0].find(std::strerror(EFBIG)), std::string::npos) << stops[0];
  const std::string text = ReadAll(path);
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), 3001u);
  EXPECT_EQ(text.back(), '\n');
  // "stopped at frame N": the file holds the N - 1 frames before it.
  const std::size_t at = stops[0].find("frame ") + 6;
  const std::size_t stoppedAt = std::stoul(stops[0].substr(at));
  Replay replay(path);
  ASSERT_EQ(replay.status, 0) << replay.err.str();
  EXPECT_EQ(replay.err.str(), "");
  ASSERT_EQ(replay.lines.size(), stoppedAt - 1);
  ASSERT_GT(replay.lines.size(), 100u);
  for (std::size_t i = 0; i < replay.lines.size(); ++i)
    ASSERT_EQ(replay.lines[i], expected[i]) << "line " << i;
}

// A pipe cannot be rewritten in place: each run of frames goes out whole when it ends, and
// the replay has every frame once.
TEST(SessionRecording, APipeGetsEachRunOnceAndReplaysFrameForFrame) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string text;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  });
  std::vector<std::string> expected;
  {
    session::Recorder recorder("/dev/fd/" + std::to_string(fds[1]));
    close(fds[1]);
    EXPECT_FALSE(recorder.Seekable());
    expected = PlayRecorded(recorder, 4000);
  }
  reader.join();
  close(fds[0]);
  TempFolder dir;
  const std::string path = dir.Path() + "/session.txt";
  std::ofstream(path) << text;
  Replay replay(path);
  ASSERT_EQ(replay.status, 0) << replay.err.str();
  ASSERT_EQ(replay.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(replay.lines[i], expected[i]) << "line " << i;
}

// A script whose last line has no newline was cut off while it was written: the simulator runs
// to the last whole line and says so once, even where the cut text would read as a command.
TEST(SessionRecording, TheSimulatorRunsACutScriptToItsLastWholeLine) {
  for (const std::string cut : {"mo", "frames 1", "move 12"}) {
    std::istringstream script("move -10 -10\nframes 3\n" + cut);
    std::ostringstream out;
    std::ostringstream err;
    sim::Simulator sim(out, err);
    EXPECT_EQ(sim.Run(script), 0) << cut;
    EXPECT_EQ(Lines(out.str()).size(), 3u) << cut;
    EXPECT_EQ(Lines(err.str()).size(), 1u) << err.str();
    EXPECT_NE(err.str().find("script line 3"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("cut off"), std::string::npos) << err.str();
  }
}

// Every command the writers can write reads back as itself.
TEST(SessionScript, EveryCommandReadsBackAsWritten) {
  using session::Command;
  using session::CommandKind;
  const std::vector<Command> commands = {
      {.kind = CommandKind::kNone},
      {.kind = CommandKind::kSeed, .seed = 0},
      {.kind = CommandKind::kSeed, .seed = session::kMaxSeed},
      {.kind = CommandKind::kMove, .x = -session::kCoordLimit, .y = session::kCoordLimit},
      {.kind = CommandKind::kMove, .x = 0, .y = -1},
      {.kind = CommandKind::kPress},
      {.kind = CommandKind::kRelease},
      {.kind = CommandKind::kKey, .up = true, .on = true},
      {.kind = CommandKind::kKey, .up = true, .on = false},
      {.kind = CommandKind::kKey, .up = false, .on = true},
      {.kind = CommandKind::kKey, .up = false, .on = false},
      {.kind = CommandKind::kFocus, .on = true},
      {.kind = CommandKind::kFocus, .on = false},
      {.kind = CommandKind::kFrames, .count = 0},
      {.kind = CommandKind::kFrames, .count = session::kMaxFrameRun},
      {.kind = CommandKind::kShot, .file = "tamsor-2026-12-15-160000.png"},
      {.kind = CommandKind::kPieces},
      {.kind = CommandKind::kParticles},
      {.kind = CommandKind::kSave, .file = "game.snap"},
      {.kind = CommandKind::kRestore, .file = "/tmp/game.snap"},
      {.kind = CommandKind::kMotion, .on = true},
      {.kind = CommandKind::kMotion, .on = false},
  };
  for (const Command& c : commands) {
    const std::string line = session::FormatCommand(c);
    std::string error;
    const std::optional<Command> back = session::ParseLine(line, error);
    ASSERT_TRUE(back.has_value()) << line << ": " << error;
    EXPECT_TRUE(*back == c) << line;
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
      {{"--record=-odd.txt"}, true, false, "-odd.txt"},  // after '=' the name is plain
      {{"--record", "./--help"}, true, false, "./--help"},
      {{"--record"}, false, false, ""},
      {{"--record="}, false, false, ""},
      {{"--record", ""}, false, false, ""},
      // An option where the file name belongs is no file name.
      {{"--record", "--help"}, false, false, ""},
      {{"--record", "-h"}, false, false, ""},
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
  // --fresh, alone or beside a recording.
  std::string error;
  const auto fresh = session::ParseGameOptions({"--fresh", "--record", "s.txt"}, error);
  ASSERT_TRUE(fresh.has_value()) << error;
  EXPECT_TRUE(fresh->fresh);
  EXPECT_EQ(fresh->recordPath, "s.txt");
  EXPECT_FALSE(session::ParseGameOptions({}, error)->fresh);
  // An error quotes at most a line of what was typed.
  EXPECT_FALSE(session::ParseGameOptions({"--" + std::string(10000, 'x')}, error));
  EXPECT_LT(error.size(), 100u) << error;
  EXPECT_NE(error.find("--xxxx"), std::string::npos) << error;
  EXPECT_FALSE(session::ParseGameOptions({"--record", "--help"}, error));
  EXPECT_NE(error.find("'--help'"), std::string::npos) << error;
}

// A player's text in an error: whole when short, else cut between UTF-8 characters.
TEST(GameOptions, ErrorsEchoAPlayersTextCut) {
  EXPECT_EQ(media::Echo("Holiday"), "Holiday");
  EXPECT_EQ(media::Echo(std::string(60, 'a')), std::string(60, 'a'));
  EXPECT_EQ(media::Echo(std::string(10000, 'a')), std::string(60, 'a') + "...");
  std::string cyrillic;
  for (int i = 0; i < 70; ++i) cyrillic += "\u0414";
  EXPECT_EQ(media::Echo(cyrillic), cyrillic.substr(0, 120) + "...");
}

// The manual page's text with its markup taken out: the words of alternating-font macros
// run together (.BI \-\-record= FILE is "--record=FILE"), other lines as they are.
std::string ManText(const std::string& roff) {
  std::string text;
  std::istringstream in(roff);
  for (std::string line; std::getline(in, line);) {
    std::string words;
    if (!line.empty() && line[0] == '.') {
      std::istringstream macro(line);
      std::string name;
      macro >> name;
      if (name == ".SH") text += "\n";
      const bool alternating =
          name.size() == 3 && name != ".SH" && name != ".TH" && name != ".TP" && name != ".PP";
      std::string rest;
      std::getline(macro, rest);
      // Arguments, with "quoted words" kept whole.
      std::vector<std::string> args;
      std::string current;
      bool quoted = false;
      for (char c : rest) {
        if (c == '"') {
          quoted = !quoted;
        } else if (c == ' ' && !quoted) {
          if (!current.empty()) args.push_back(current);
          current.clear();
        } else {
          current += c;
        }
      }
      if (!current.empty()) args.push_back(current);
      for (std::size_t i = 0; i < args.size(); ++i)
        words += (i > 0 && !alternating ? " " : "") + args[i];
    } else {
      words = line;
    }
    text += words + " ";
  }
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      if (text[i + 1] == 'f') {
        i += 2;  // a font change
        continue;
      }
      ++i;  // an escaped character: "\-" is "-"
    }
    plain += text[i];
  }
  std::string collapsed;
  for (char c : plain) {
    if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
    collapsed += c;
  }
  return collapsed;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// --help, the manual page and the README name every option and key of the one table, with
// its text in --help and the manual page; the manual page names no option the table lacks.
TEST(GameOptions, HelpManualPageAndReadmeFollowTheTable) {
  const std::string help = session::GameUsage("tamsor-game");
  const std::string man = ManText(ReadText(TAMSOR_SOURCE_DIR "/dist/tamsor-game.6"));
  const std::string readme = ReadText(TAMSOR_SOURCE_DIR "/README.md");
  ASSERT_FALSE(man.empty());
  std::vector<std::string> names;
  for (const session::OptionHelp& o : session::kGameOptions) {
    const std::string spelled =
        std::string(o.longName) + (*o.value ? std::string(" ") + o.value : "");
    for (const std::string* text : {&help, &man, &readme})
      EXPECT_NE(text->find(spelled), std::string::npos) << spelled << " missing from:\n" << *text;
    for (const std::string* text : {&help, &man})
      EXPECT_NE(text->find(o.what), std::string::npos) << o.what << " missing from:\n" << *text;
    if (*o.shortName) {
      EXPECT_NE(help.find(std::string(o.shortName) + ", " + o.longName), std::string::npos);
      EXPECT_NE(man.find(std::string(o.shortName) + ", " + o.longName), std::string::npos) << man;
    }
    names.emplace_back(o.longName);
  }
  for (const session::KeyHelp& k : session::kGameKeys) {
    for (const char* key : k.keys) {
      if (key == nullptr) continue;
      for (const std::string* text : {&help, &man, &readme})
        EXPECT_NE(text->find(key), std::string::npos) << key << " missing from:\n" << *text;
    }
    for (const std::string* text : {&help, &man})
      EXPECT_NE(text->find(k.what), std::string::npos) << k.what << " missing from:\n" << *text;
  }
  EXPECT_NE(readme.find("full screen"), std::string::npos);
  // Every long option the manual page names (up to '=', a space or a bracket) is in the table.
  for (std::size_t at = man.find("--"); at != std::string::npos; at = man.find("--", at + 2)) {
    const std::size_t end = man.find_first_of(" =]),;.", at);
    const std::string option = man.substr(at, end - at);
    EXPECT_NE(std::find(names.begin(), names.end(), option), names.end())
        << "the manual page names " << option << ", which the table lacks";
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
  // With no home the working folder, by its full name, so that an error says where it is.
  env.clear();
  const fs::path old = fs::current_path();
  fs::current_path("/");
  EXPECT_EQ(session::PicturesFolder(getenv), "/");
  fs::current_path(old);
}

int LinkRefused(const char*, const char*) {
  errno = EPERM;  // as exFAT, FAT and many FUSE and SMB mounts answer
  return -1;
}
int LinkUnsupported(const char*, const char*) {
  errno = ENOTSUP;
  return -1;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// With hard links or without, F12 never replaces a file (one there already, or two pictures
// in one second, take the next number), writes the whole picture and leaves nothing hidden.
TEST(Screenshots, NeverOverwriteWithOrWithoutHardLinks) {
  struct Case {
    const char* folder;
    session::LinkFunction link;
  };
  media::Surface back;
  back.Reset(800, 600);
  back.Row(599)[799] = 0x123456;
  const std::time_t when = 1'765'000'000;
  for (const Case& c :
       {Case{"hard links", ::link}, Case{"EPERM", LinkRefused}, Case{"ENOTSUP", LinkUnsupported}}) {
    SCOPED_TRACE(c.folder);
    TempFolder dir;
    const std::string first = session::SaveScreenshot(back, dir.Path(), when, c.link);
    const std::string stem = first.substr(0, first.size() - 4);
    // Someone else's file under the next name stays as it was.
    std::ofstream(dir.Path() + "/" + stem + "-2.png") << "mine";
    const std::string third = session::SaveScreenshot(back, dir.Path(), when, c.link);
    EXPECT_EQ(third, stem + "-3.png");
    std::vector<std::string> expected{first, stem + "-2.png", stem + "-3.png"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(dir.Path()), expected);
    EXPECT_EQ(ReadText(dir.Path() + "/" + stem + "-2.png"), "mine");
    const std::string a = ReadText(dir.Path() + "/" + first);
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, ReadText(dir.Path() + "/" + third));
  }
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
