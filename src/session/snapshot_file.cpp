// snapshot_file.cpp: reading and writing snapshot files with POSIX calls (fsync has no
// counterpart in the standard library).
#include "session/snapshot_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "media/game_error.h"

namespace tamsor::session {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw media::GameError(path + ": " + reason);
}

std::string ErrnoText(int error) {
  if (error == ENOENT) return "no such file";
  return std::strerror(error);
}

// Closes the descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Writes all of `bytes`, going on after short writes and interruptions; false with errno set.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> ReadSnapshotFile(const std::string& path) {
  // Non-blocking, so that a pipe named here is refused rather than waited on.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) Fail(path, ErrnoText(errno));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) Fail(path, ErrnoText(errno));
  if (!S_ISREG(st.st_mode)) Fail(path, "not a regular file");
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxSnapshotFile) {
    Fail(path, "too large for a snapshot (" + std::to_string(st.st_size) + " bytes, at most " +
                   std::to_string(kMaxSnapshotFile) + ")");
  }
  // The size is only a hint: the file may change while it is read. The buffer grows up to one
  // byte past the cap, which tells a file that grew beyond it.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > kMaxSnapshotFile) break;
      bytes.resize(std::min(2 * got, kMaxSnapshotFile + 1));
    }
    const ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, ErrnoText(errno));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > kMaxSnapshotFile) Fail(path, "too large for a snapshot");
  bytes.resize(got);
  return bytes;
}

void WriteSnapshotFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path target(path);
  std::string folder = target.parent_path().string();
  if (folder.empty()) folder = ".";
  std::string temp = folder + "/." + target.filename().string() + ".XXXXXX";
  Fd f{::mkstemp(temp.data())};
  if (f.fd < 0) Fail(path, "cannot make a temporary file beside it: " + ErrnoText(errno));
  const auto failWith = [&](const std::string& what) {
    const std::string reason = what + ": " + ErrnoText(errno);
    ::unlink(temp.c_str());
    Fail(path, reason);
  };
  if (!WriteAll(f.fd, bytes)) failWith("cannot write");
  if (::fsync(f.fd) != 0) failWith("cannot flush");
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) failWith("cannot write");
  if (::rename(temp.c_str(), path.c_str()) != 0) failWith("cannot replace");
  // The rename itself lasts once the folder is flushed.
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0 || ::fsync(dir.fd) != 0)
    Fail(path, "cannot flush its folder: " + ErrnoText(errno));
}

}  // namespace tamsor::session
