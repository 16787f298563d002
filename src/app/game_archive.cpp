// game_archive.cpp: recording each game into the state folder, and which recordings stay.
#include "app/game_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/game_keeper.h"
#include "media/game_error.h"
#include "shell/running_game.h"
#include "shell/snapshot.h"

namespace tamsor::app {

namespace {

// An array rather than a pointer, because ParseName takes the prefix length from sizeof.
constexpr char kPrefix[] = "recording-";

// Six digits are a minimum, not a limit: 7 gives recording-000007 and 1234567 keeps all seven
// digits. The buffer has room for the 20 digits of the largest 64-bit number.
std::string Numbered(std::uint64_t number, const char* extension) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%06llu", static_cast<unsigned long long>(number));
  return std::string(kPrefix) + digits + extension;
}

// "recording-NNNNNN.EXT" to its number and extension.
bool ParseName(const std::string& name, std::uint64_t& number, std::string& extension) {
  const std::size_t prefix = sizeof kPrefix - 1;
  if (name.compare(0, prefix, kPrefix) != 0) return false;
  // The first dot ends the number, so "recording-000007.script.bak" yields the extension
  // ".script.bak", which ListArchive then passes over.
  const std::size_t dot = name.find('.', prefix);
  if (dot == std::string::npos || dot == prefix) return false;
  const char* first = name.data() + prefix;
  const char* last = name.data() + dot;
  auto [ptr, ec] = std::from_chars(first, last, number);
  // Refuses a number too large for 64 bits, and one with other characters before the dot, such as
  // "12a".
  if (ec != std::errc() || ptr != last) return false;
  extension = name.substr(dot);
  return true;
}

// The whole of `bytes` in a new file `path`; "" or the reason it failed. Not flushed to the
// disk: a recording lost to a power cut costs only a replay, and the frame must not wait.
std::string WriteWhole(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return path + ": " + std::strerror(errno);
  std::size_t done = 0;
  // A write may take just part of the bytes, so the loop goes on from where the last one stopped;
  // a call interrupted by a signal is repeated.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reason is saved first because close and unlink may overwrite errno. A write of zero
      // bytes sets no errno and counts as an I/O error, which also keeps the loop from spinning.
      const int error = n == 0 ? EIO : errno;
      ::close(fd);
      ::unlink(path.c_str());
      return path + ": " + std::strerror(error);
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write as late as the close.
  if (::close(fd) != 0) return path + ": " + std::strerror(errno);
  return {};
}

// Joins the puzzle choice in decimal and the fingerprint's parts in hex: choice 1 with parts 0x2a
// and 0xff gives "1-2a-ff". The key must stay free of spaces, since ReadResult reads it back as a
// single word.
std::string PictureOf(const RunningGame& game) {
  std::ostringstream key;
  key << game.State().puzzleChoice;
  for (const std::uint32_t part : game.Form().Fingerprint()) key << '-' << std::hex << part;
  return key.str();
}

// A result file's lines: "finished yes|no", "whole yes|no", "frames N", "picture KEY". Anything
// else, or none, leaves the game unfinished.
void ReadResult(const std::string& path, ArchivedGame& game) {
  std::ifstream in(path);
  std::string word;
  std::string value;
  // A missing file fails the first read, so the loop is skipped and the empty picture below marks
  // the game unfinished.
  while (in >> word >> value) {
    if (word == "finished") game.finished = value == "yes";
    if (word == "whole") game.whole = value == "yes";
    if (word == "picture") game.picture = value;
    if (word == "frames") {
      std::uint64_t frames = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), frames);
      // A number with trailing characters is ignored rather than cut short.
      if (ec == std::errc() && ptr == value.data() + value.size()) game.frames = frames;
    }
  }
  // A finished game must say how long it took and of which picture to count as one.
  if (game.picture.empty() || game.frames == 0) game.finished = false;
}

}  // namespace

// Keeps the newest games and, for each picture, the fastest that was finished and recorded whole;
// returns the rest, newest first. With newest = 2 and one picture, if games 3 and 4 are
// unfinished, 2 took 300 frames and 1 took 500, then 4, 3 and 2 stay and 1 goes.
std::vector<std::uint64_t> GamesToDelete(const std::vector<ArchivedGame>& games,
                                         std::size_t newest) {
  std::vector<const ArchivedGame*> order;
  order.reserve(games.size());
  for (const ArchivedGame& g : games) order.push_back(&g);
  std::sort(order.begin(), order.end(),
            [](const ArchivedGame* a, const ArchivedGame* b) { return a->number > b->number; });
  std::set<std::uint64_t> kept;
  for (std::size_t i = 0; i < order.size() && i < newest; ++i) kept.insert(order[i]->number);
  std::map<std::string, const ArchivedGame*> fastest;
  for (const ArchivedGame& g : games) {
    // A recording that began in the middle of a game has too low a frame count to compare.
    if (!g.finished || !g.whole) continue;
    // The first game of a picture creates a null entry here; through the reference, the assignment
    // below updates the map itself.
    const ArchivedGame*& best = fastest[g.picture];
    // On equal frames the lower number wins, so the earlier game keeps its place.
    if (best == nullptr || g.frames < best->frames ||
        (g.frames == best->frames && g.number < best->number)) {
      best = &g;
    }
  }
  for (const auto& [picture, g] : fastest) kept.insert(g->number);
  std::vector<std::uint64_t> gone;
  for (const ArchivedGame* g : order) {
    if (kept.count(g->number) == 0) gone.push_back(g->number);
  }
  return gone;
}

// Recordings live beside the kept game. An empty result means there is no such place, and Begin
// then records nothing.
std::string ArchiveFolder(const char* (*getenv)(const char*)) {
  const std::string kept = KeptGamePath(getenv);
  if (kept.empty()) return {};
  return std::filesystem::path(kept).parent_path().string();
}

std::string RecordingName(std::uint64_t number) { return Numbered(number, ".script"); }
std::string SnapshotName(std::uint64_t number) { return Numbered(number, ".snapshot"); }
std::string ResultName(std::uint64_t number) { return Numbered(number, ".result"); }

// Gathers up to three files per number into one entry, in ascending order. A number with just one
// of its files still counts, so Begin does not reuse it and Prune can clear it away. A folder that
// cannot be opened gives an empty list.
std::vector<ArchivedGame> ListArchive(const std::string& folder) {
  std::map<std::uint64_t, ArchivedGame> games;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::uint64_t number = 0;
    std::string extension;
    if (!ParseName(entry.path().filename().string(), number, extension)) continue;
    if (extension != ".script" && extension != ".snapshot" && extension != ".result") continue;
    games[number].number = number;
  }
  std::vector<ArchivedGame> list;
  for (auto& [number, game] : games) {
    ReadResult(folder + "/" + ResultName(number), game);
    list.push_back(game);
  }
  return list;
}

std::string LastFinishedRecording(const std::string& folder) {
  if (folder.empty()) return {};
  std::vector<ArchivedGame> games = ListArchive(folder);
  std::uint64_t best = 0;
  bool found = false;
  for (const ArchivedGame& g : games) {
    // The flag, rather than a zero in best, marks that nothing was found yet, so a recording
    // numbered 0 can be chosen too.
    if (g.finished && (!found || g.number > best)) {
      best = g.number;
      found = true;
    }
  }
  return found ? folder + "/" + RecordingName(best) : std::string();
}

// The log is held by reference and must outlive the archive.
GameArchive::GameArchive(std::string folder, std::ostream& log)
    : folder_(std::move(folder)), log_(log) {}

// Called for a game that may already be in play. Such a recording lacks its beginning and is
// marked not whole; setting wasOn_ keeps AfterFrame from taking it for a new game.
void GameArchive::Started(const RunningGame& game) {
  wasOn_ = GameOn(game.State());
  if (wasOn_) Begin(game, false);
}

void GameArchive::FrameStarted(const media::FrameInput& in) {
  if (recorder_) recorder_->FrameStarted(in);
}

void GameArchive::ClockRead(std::uint64_t value) {
  if (recorder_) recorder_->ClockRead(value);
}

// The frame just run is completed first, so the one that ends a game is still counted. A recording
// begins or ends when GameOn changes between frames; the frame that starts a game is already in
// the snapshot, and recording goes on from the next.
void GameArchive::AfterFrame(const RunningGame& game) {
  if (recorder_) {
    recorder_->FrameDone();
    ++frames_;
  }
  const bool on = GameOn(game.State());
  if (on && !wasOn_) Begin(game, true);
  if (!on && wasOn_) End(game, false);
  wasOn_ = on;
}

// Ends a recording still running as unfinished, whatever the board looks like.
void GameArchive::Close(const RunningGame& game) {
  if (recorder_) End(game, true);
}

void GameArchive::Tell(const std::string& message) {
  // One message for the archive's lifetime, so a full disk does not fill the log game after game.
  if (told_) return;
  told_ = true;
  log_ << "The games cannot be recorded for watching again: " << message << std::endl;
}

void GameArchive::Begin(const RunningGame& game, bool whole) {
  if (folder_.empty()) return;
  const auto start = std::chrono::steady_clock::now();
  std::error_code ignored;
  // An error here needs no handling of its own: the snapshot's write then fails and reports the
  // reason.
  std::filesystem::create_directories(folder_, ignored);
  std::uint64_t number = 1;
  // One above the highest number found, so gaps are not filled: with 3 and 7 present the next is
  // 8, and an empty folder gives 1.
  for (const ArchivedGame& g : ListArchive(folder_)) number = std::max(number, g.number + 1);
  const std::vector<std::uint8_t> snapshot = TakeSnapshot(game);
  // The snapshot comes first because the recording starts from it; if the recording then cannot be
  // opened, the snapshot is deleted again.
  const std::string failure = WriteWhole(folder_ + "/" + SnapshotName(number),
                                         std::string(snapshot.begin(), snapshot.end()));
  if (!failure.empty()) {
    Tell(failure);
    return;
  }
  try {
    recorder_.emplace(folder_ + "/" + RecordingName(number));
  } catch (const media::GameError& e) {
    Tell(e.what());
    ::unlink((folder_ + "/" + SnapshotName(number)).c_str());
    return;
  }
  recorder_->OnStop([this](const std::string& message) { Tell(message); });
  // Passes the bare file name, without the folder, as both files lie side by side.
  recorder_->StartFrom(SnapshotName(number));
  // Set once the recorder is running; End names the result file from this number and writes the
  // other two into it.
  number_ = number;
  whole_ = whole;
  frames_ = 0;
  // Keeps the longest time in microseconds that a beginning or an end has taken, since both run
  // between two frames.
  longestStep_ =
      std::max<std::int64_t>(longestStep_, std::chrono::duration_cast<std::chrono::microseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count());
}

void GameArchive::End(const RunningGame& game, bool closing) {
  // Nothing to end when Begin had no folder or failed, even though AfterFrame saw a game in play.
  if (!recorder_) return;
  const auto start = std::chrono::steady_clock::now();
  const GameState& s = game.State();
  // No pieces left counts just while the game screen is showing and the program is not closing.
  const bool finished = !closing && s.screen == kScreenGame && s.piecesLeft == 0;
  // Must be read before the recorder is closed and destroyed. A recording that stopped early gets
  // no result file and so is listed as unfinished.
  const bool written = !recorder_->Stopped();
  recorder_->Close();
  recorder_.reset();
  if (written) {
    std::string result = std::string("finished ") + (finished ? "yes" : "no") + "\n";
    result += std::string("whole ") + (whole_ ? "yes" : "no") + "\n";
    result += "frames " + std::to_string(frames_) + "\n";
    result += "picture " + PictureOf(game) + "\n";
    const std::string failure = WriteWhole(folder_ + "/" + ResultName(number_), result);
    if (!failure.empty()) Tell(failure);
  }
  // Runs after the result is written, so that this game can already count as its picture's
  // fastest.
  Prune();
  longestStep_ =
      std::max<std::int64_t>(longestStep_, std::chrono::duration_cast<std::chrono::microseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count());
}

// Files that do not exist are no problem, as unlink's result is ignored; one that could not be
// deleted is listed again and tried at the next end of a game.
void GameArchive::Prune() {
  for (const std::uint64_t number : GamesToDelete(ListArchive(folder_))) {
    for (const std::string& name :
         {RecordingName(number), SnapshotName(number), ResultName(number)}) {
      ::unlink((folder_ + "/" + name).c_str());
    }
  }
}

// Reads the input once and hands the same value to the archive and the game, so the recording
// holds what the game acted on.
media::FrameInput ArchiveInput::TakeFrameInput() {
  const media::FrameInput in = inner_.TakeFrameInput();
  archive_.FrameStarted(in);
  return in;
}

// Each clock reading is recorded as the game receives it; asking the inner clock a second time
// could give another value.
std::uint64_t ArchiveClock::Now() {
  const std::uint64_t value = inner_.Now();
  archive_.ClockRead(value);
  return value;
}

}  // namespace tamsor::app
