// screenshot.cpp: the pictures folder and saving a picture without overwriting another.
#include "session/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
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
  return ".";
}

std::string SaveScreenshot(const media::Surface& back, const std::string& folder,
                           std::time_t when) {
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
  if (fd < 0) {
    throw media::GameError("Cannot save the picture in \"" + folder + "\". " +
                           std::strerror(errno));
  }
  // mkstemp makes it private; a picture is the player's to share.
  ::fchmod(fd, 0644);
  ::close(fd);
  try {
    media::WritePngFile(hidden, width, height, pixels);
  } catch (...) {
    ::unlink(hidden.c_str());
    throw;
  }
  for (int n = 1; n <= 1000; ++n) {
    std::string name =
        std::string("tamsor-") + stamp + (n > 1 ? '-' + std::to_string(n) : "") + ".png";
    const std::string path = folder + "/" + name;
    if (::link(hidden.c_str(), path.c_str()) == 0) {
      ::unlink(hidden.c_str());
      return name;
    }
    if (errno == EEXIST) continue;
    const int error = errno;
    ::unlink(hidden.c_str());
    throw media::GameError("Cannot save the picture \"" + path + "\". " + std::strerror(error));
  }
  ::unlink(hidden.c_str());
  throw media::GameError("Cannot save the picture in \"" + folder + "\". Too many pictures named " +
                         "tamsor-" + stamp);
}

}  // namespace tamsor::session
