// recorder.cpp: writing a session as a tamsor-sim script, frame by frame.
#include "session/recorder.h"

#include <cerrno>
#include <cstring>

#include "media/game_error.h"

namespace tamsor::session {

namespace {

const char* OnOff(bool on) { return on ? "on" : "off"; }

// The simulator's input before its script says anything: the cursor at the origin, the window
// in front, no key held.
media::FrameInput ReplayStart() {
  media::FrameInput in;
  in.cursorKnown = true;
  return in;
}

}  // namespace

Recorder::Recorder(const std::string& path) : path_(path), replayed_(ReplayStart()) {
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    throw media::GameError("Cannot write the recording \"" + path + "\". " + std::strerror(errno));
  }
  Write("# Tamsor Game 2004: a recorded session; replay it with tamsor-sim\n");
}

Recorder::~Recorder() {
  if (inFrame_) FrameDone();
  std::fclose(file_);
}

void Recorder::FrameInput(const media::FrameInput& in) {
  if (inFrame_) FrameDone();
  inFrame_ = true;
  media::FrameInput& r = replayed_;
  // A cursor the platform could not place leaves the last position standing, which the
  // replay's cursor, staying where it was, does too.
  if (in.cursorKnown && (in.cursorX != r.cursorX || in.cursorY != r.cursorY)) {
    frameLines_.push_back("move " + std::to_string(in.cursorX) + " " + std::to_string(in.cursorY));
    r.cursorX = in.cursorX;
    r.cursorY = in.cursorY;
  }
  if (in.focused != r.focused) frameLines_.push_back(std::string("focus ") + OnOff(in.focused));
  if (in.scrollUp != r.scrollUp) frameLines_.push_back(std::string("key up ") + OnOff(in.scrollUp));
  if (in.scrollDown != r.scrollDown) {
    frameLines_.push_back(std::string("key down ") + OnOff(in.scrollDown));
  }
  r.focused = in.focused;
  r.scrollUp = in.scrollUp;
  r.scrollDown = in.scrollDown;
  // The three button facts in the one order that gives them back.
  if (in.releaseBeforePress) frameLines_.emplace_back("release");
  if (in.press) frameLines_.emplace_back("press");
  if (in.releaseAfterPress) frameLines_.emplace_back("release");
}

void Recorder::ClockRead(std::uint64_t value) {
  frameLines_.push_back("seed " + std::to_string(value));
}

void Recorder::FrameDone() {
  if (!inFrame_) return;
  inFrame_ = false;
  if (!frameLines_.empty()) {
    std::string text;
    for (const std::string& line : frameLines_) text += line + '\n';
    frameLines_.clear();
    runAt_ = -1;
    run_ = 0;
    Write(text);
  }
  ++run_;
  WriteRun();
}

void Recorder::Shot(const std::string& name) {
  if (inFrame_) FrameDone();
  run_ = 0;
  runAt_ = -1;
  Write("shot " + name + '\n');
}

void Recorder::WriteRun() {
  // The run is always the file's last line, and its count only grows, so writing it again
  // over itself leaves no trace of the shorter count.
  if (runAt_ < 0) {
    runAt_ = std::ftell(file_);
  } else {
    std::fseek(file_, runAt_, SEEK_SET);
  }
  Write("frames " + std::to_string(run_) + '\n');
}

void Recorder::Write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

media::FrameInput RecordingInput::TakeFrameInput() {
  const media::FrameInput in = inner_.TakeFrameInput();
  recorder_.FrameInput(in);
  return in;
}

std::uint64_t RecordingClock::Now() {
  const std::uint64_t value = inner_.Now();
  recorder_.ClockRead(value);
  return value;
}

}  // namespace tamsor::session
