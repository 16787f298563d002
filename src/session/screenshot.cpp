// screenshot.cpp: the pictures folder and saving a picture without overwriting another.
#include "session/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "media/display.h"
#include "media/game_error.h"
#include "media/png_file.h"

namespace tamsor::session {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Env(const char* (*getenv)(const char*), const char* name) {
  const char* v = getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// XDG_PICTURES_DIR="$HOME/Pictures" from the user-dirs file; "" when it has none.
std::string UserDirsPictures(const std::string& file, const std::string& home) {
  std::ifstream in(file);
  const std::string key = "XDG_PICTURES_DIR=";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) return "";
      value = home + value.substr(5);
    }
    // Only absolute folders count, as the user-dirs rules say.
    return !value.empty() && value.front() == '/' ? value : std::string();
  }
  return "";
}

[[noreturn]] void FailIn(const std::string& folder, int error) {
  throw media::GameError("Cannot save the picture in \"" + folder + "\". " + std::strerror(error) +
                         " (F12 saves into XDG_PICTURES_DIR, else HOME, else the working folder)");
}

// link()'s ways of saying the folder has no hard links (ENOTSUP is EOPNOTSUPP on Linux).
bool NoHardLinks(int error) {
  return error == EPERM || error == ENOTSUP || error == ENOSYS || error == EMLINK ||
         error == EXDEV || error == EACCES;
}

// Copies the finished picture `from` into `to`, which must not exist yet; 0, or the errno of
// the failure (EEXIST: the name is taken). A copy that fails half-way is removed.
int CopyToNewFile(const std::string& from, const std::string& to) {
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) return errno;
  int error = 0;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) error = errno;
  char buffer[65536];
  while (error == 0) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    for (ssize_t done = 0; done < got && error == 0;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno != EINTR) error = errno;
      } else {
        done += put;
      }
    }
  }
  if (in >= 0) ::close(in);
  if (::close(out) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(to.c_str());
  return error;
}

}  // namespace

std::string PicturesFolder(const char* (*getenv)(const char*)) {
  std::string home = Env(getenv, "HOME");
  std::string pictures = Env(getenv, "XDG_PICTURES_DIR");
  if (pictures.empty() || pictures.front() != '/') {
    std::string config = Env(getenv, "XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') config = home.empty() ? "" : home + "/.config";
    pictures = config.empty() ? "" : UserDirsPictures(config + "/user-dirs.dirs", home);
  }
  if (IsFolder(pictures)) return pictures;
  if (IsFolder(home)) return home;
  // The working folder by its name, so that a message about it says where it is.
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

std::string SaveScreenshot(const media::Surface& back, const std::string& folder, std::time_t when,
                           LinkFunction link) {
  const int width = std::min(back.width, media::kScreenWidth);
  const int height = std::min(back.height, media::kScreenHeight);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = back.Row(y);
    std::copy(row, row + width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // Written whole under a hidden name first, then given its name with link(), which never
  // replaces a file: two pictures in one second, or one already there, get the next number,
  // and nobody ever sees a half-written picture.
  std::string hidden = folder + "/.tamsor-picture-XXXXXX";
  const int fd = ::mkstemp(hidden.data());
  if (fd < 0) FailIn(folder, errno);
  // mkstemp makes it private; a picture is the player's to share.
  ::fchmod(fd, 0644);
  ::close(fd);
  try {
    media::WritePngFile(hidden, width, height, pixels);
  } catch (...) {
    ::unlink(hidden.c_str());
    throw;
  }
  // A folder without hard links (FAT, exFAT, many FUSE and network mounts) refuses link();
  // there the name is taken with O_EXCL, which never replaces a file either, and the picture
  // is copied in and closed before it is told.
  bool linking = true;
  for (int n = 1; n <= 1000; ++n) {
    std::string name = "tamsor-";
    name += stamp;
    if (n > 1) name += "-" + std::to_string(n);
    name += ".png";
    const std::string path = folder + "/" + name;
    int error = 0;
    if (linking) {
      if (link(hidden.c_str(), path.c_str()) == 0) {
        ::unlink(hidden.c_str());
        return name;
      }
      error = errno;
      if (error != EEXIST && NoHardLinks(error)) linking = false;
    }
    if (!linking) error = CopyToNewFile(hidden, path);
    if (error == 0) {
      ::unlink(hidden.c_str());
      return name;
    }
    if (error == EEXIST) continue;
    ::unlink(hidden.c_str());
    throw media::GameError("Cannot save the picture \"" + path + "\". " + std::strerror(error));
  }
  ::unlink(hidden.c_str());
  throw media::GameError("Cannot save the picture in \"" + folder + "\". Too many pictures named " +
                         "tamsor-" + stamp);
}

}  // namespace tamsor::session
