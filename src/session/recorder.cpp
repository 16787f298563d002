// recorder.cpp: writing a session as a tamsor-sim script, frame by frame, every write checked.
#include "session/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "media/display.h"
#include "media/game_error.h"
#include "session/script.h"

namespace tamsor::session {

namespace {

// The simulator's input before its script says anything: the cursor at the origin, the window
// in front, no key held.
media::FrameInput ReplayStart() {
  media::FrameInput in;
  in.cursorKnown = true;
  return in;
}

std::string Line(const Command& c) { return FormatCommand(c) + '\n'; }

// Writes all of `text` at `offset` (or, when offset < 0, where the output stands). Returns false
// with errno set when any of it could not be written.
bool WriteAll(int fd, const std::string& text, std::int64_t offset) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = offset >= 0
                          ? ::pwrite(fd, text.data() + done, text.size() - done,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(done)))
                          : ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

Recorder::Recorder(const std::string& path) : path_(path), replayed_(ReplayStart()) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    const int error = errno;
    if (fd_ >= 0) ::close(fd_);
    throw media::GameError("Cannot write the recording \"" + path + "\". " + std::strerror(error));
  }
  seekable_ = S_ISREG(st.st_mode);
  std::string header = "# ";
  header += media::kGameTitle;
  header += ": a recorded session; replay it with tamsor-sim\n";
  if (!Append(header)) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    throw media::GameError("Cannot write the recording \"" + path + "\". " + std::strerror(error));
  }
}

Recorder::~Recorder() { Close(); }

void Recorder::Close() {
  if (inFrame_) FrameDone();
  WriteEndedRun();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Recorder::StartFrom(const std::string& name) {
  Put(Line({.kind = CommandKind::kRestore, .file = name}));
}

void Recorder::FrameStarted(const media::FrameInput& in) {
  if (inFrame_) FrameDone();
  inFrame_ = true;
  media::FrameInput& r = replayed_;
  // A cursor the platform could not place leaves the last position standing, which the
  // replay's cursor, staying where it was, does too.
  if (in.cursorKnown && (in.cursorX != r.cursorX || in.cursorY != r.cursorY)) {
    frameLines_.push_back(Line({.kind = CommandKind::kMove, .x = in.cursorX, .y = in.cursorY}));
    r.cursorX = in.cursorX;
    r.cursorY = in.cursorY;
  }
  if (in.focused != r.focused) {
    frameLines_.push_back(Line({.kind = CommandKind::kFocus, .on = in.focused}));
  }
  if (in.scrollUp != r.scrollUp) {
    frameLines_.push_back(Line({.kind = CommandKind::kKey, .up = true, .on = in.scrollUp}));
  }
  if (in.scrollDown != r.scrollDown) {
    frameLines_.push_back(Line({.kind = CommandKind::kKey, .up = false, .on = in.scrollDown}));
  }
  r.focused = in.focused;
  r.scrollUp = in.scrollUp;
  r.scrollDown = in.scrollDown;
  // The three button facts in the one order that gives them back.
  if (in.releaseBeforePress) frameLines_.push_back(Line({.kind = CommandKind::kRelease}));
  if (in.press) frameLines_.push_back(Line({.kind = CommandKind::kPress}));
  if (in.releaseAfterPress) frameLines_.push_back(Line({.kind = CommandKind::kRelease}));
}

void Recorder::ClockRead(std::uint64_t value) {
  frameLines_.push_back(Line({.kind = CommandKind::kSeed, .seed = value}));
}

void Recorder::FrameDone() {
  if (!inFrame_) return;
  inFrame_ = false;
  ++framesDone_;
  if (!frameLines_.empty()) {
    std::string text;
    for (const std::string& line : frameLines_) text += line;
    frameLines_.clear();
    WriteEndedRun();
    if (seekable_) {
      // The frame's lines and the new run of one frame after them, in one write: a moving
      // pointer writes a line every frame.
      const std::string line = Line({.kind = CommandKind::kFrames, .count = 1});
      if (!Put(text + line)) return;
      run_ = 1;
      runAt_ = end_ - static_cast<std::int64_t>(line.size());
      runLine_ = line;
      return;
    }
    if (!Put(text)) return;
  }
  ++run_;
  WriteRun();
}

void Recorder::Shot(const std::string& name) {
  if (inFrame_) FrameDone();
  WriteEndedRun();
  Put(Line({.kind = CommandKind::kShot, .file = name}));
}

void Recorder::WriteEndedRun() {
  // In a regular file the run is on disk already; to a pipe it goes now, whole.
  if (!seekable_ && run_ > 0) Put(Line({.kind = CommandKind::kFrames, .count = run_}));
  run_ = 0;
  runAt_ = -1;
}

bool Recorder::WriteRun() {
  if (!seekable_ || fd_ < 0) return fd_ >= 0;
  // The run is always the file's last line, and its count only grows, so writing it again
  // over itself leaves no trace of the shorter count.
  const std::string line = Line({.kind = CommandKind::kFrames, .count = run_});
  if (runAt_ < 0) {
    runAt_ = end_;
    runLine_.clear();
  }
  if (!WriteAll(fd_, line, runAt_)) {
    const int error = errno;
    // Put the shorter count back (it fits where it was), or else take the run away.
    if (runLine_.empty() || !WriteAll(fd_, runLine_, runAt_) ||
        ::ftruncate(fd_, static_cast<off_t>(runAt_ + static_cast<std::int64_t>(runLine_.size()))) !=
            0) {
      [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(runAt_));
    }
    Stop(error);
    return false;
  }
  runLine_ = line;
  end_ = runAt_ + static_cast<std::int64_t>(line.size());
  return true;
}

bool Recorder::Append(const std::string& text) {
  if (fd_ < 0) return false;
  if (!WriteAll(fd_, text, seekable_ ? end_ : -1)) {
    const int error = errno;
    // A line cut by a full disk is taken back, so the file ends with whole lines.
    if (seekable_) {
      [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(end_));
    }
    errno = error;
    return false;
  }
  end_ += static_cast<std::int64_t>(text.size());
  return true;
}

bool Recorder::Put(const std::string& text) {
  if (Append(text)) return true;
  Stop(errno);
  return false;
}

void Recorder::Stop(int error) {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  const std::string message = "The recording \"" + path_ + "\" stopped at frame " +
                              std::to_string(framesDone_) + ": it cannot be written. " +
                              std::strerror(error);
  if (onStop_) {
    onStop_(message);
  } else {
    std::cerr << message << std::endl;
  }
}

media::FrameInput RecordingInput::TakeFrameInput() {
  const media::FrameInput in = inner_.TakeFrameInput();
  recorder_.FrameStarted(in);
  return in;
}

std::uint64_t RecordingClock::Now() {
  const std::uint64_t value = inner_.Now();
  recorder_.ClockRead(value);
  return value;
}

}  // namespace tamsor::session
