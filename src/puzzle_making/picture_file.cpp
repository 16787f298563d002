// picture_file.cpp: a plain file opened without waiting on whatever else it may be.
#include "puzzle_making/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tamsor::puzzle_making {

namespace {

const char* NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a picture file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a picture file";
  if (S_ISSOCK(mode)) return "it is a socket, not a picture file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a picture file";
  return "it is not a plain file";
}

}  // namespace

File OpenPlainFile(const std::string& path, std::string& why) {
  // Opening a pipe for reading would wait for a writer; without O_NONBLOCK it never returns.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    why = NotAFile(st.st_mode);
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  File f(::fdopen(fd, "rb"));
  if (!f) {
    why = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

}  // namespace tamsor::puzzle_making
