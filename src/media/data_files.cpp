// data_files.cpp: the image lists' search path.
#include "media/data_files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#ifndef TAMSOR_INSTALLED_DATA
#define TAMSOR_INSTALLED_DATA "../share/tamsor-game/data"
#endif

namespace tamsor::media {

namespace fs = std::filesystem;

namespace {

bool IsDir(const std::string& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_directory(dir, ec);
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

DataSearch::DataSearch(std::string localDir, std::string playerDir, std::string installedDir)
    : localDir_(std::move(localDir)),
      playerDir_(std::move(playerDir)),
      installedDir_(std::move(installedDir)) {}

DataSearch DataSearch::ForExecutable(const std::string& executableDir) {
  std::string installed;
  if (!executableDir.empty()) {
    installed = (fs::path(executableDir) / TAMSOR_INSTALLED_DATA).lexically_normal().string();
    if (!installed.empty() && installed.back() == '/') installed.pop_back();
  }
  return DataSearch("./data", PlayerDataDir(), installed);
}

std::string DataSearch::Path(const std::string& name) const {
  // The error of a list that is missing everywhere names the last place searched.
  if (IsDir(localDir_)) return localDir_ + "/" + name;
  if (!playerDir_.empty() && IsFile(playerDir_ + "/" + name)) return playerDir_ + "/" + name;
  if (!installedDir_.empty()) return installedDir_ + "/" + name;
  return localDir_ + "/" + name;
}

std::string PlayerDataDir() {
  std::string base = AbsoluteEnv("XDG_DATA_HOME");
  if (base.empty()) {
    const std::string home = AbsoluteEnv("HOME");
    if (home.empty()) return {};
    base = home + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/tamsor-game/data";
}

}  // namespace tamsor::media
