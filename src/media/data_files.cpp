// data_files.cpp: the image lists' search path.
#include "media/data_files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#ifndef TAMSOR_INSTALLED_DATA
// Joined onto the executable's folder, so /opt/t/bin leads to /opt/t/share/tamsor-game/data; a
// build may define an absolute path instead, which replaces that folder.
#define TAMSOR_INSTALLED_DATA "../share/tamsor-game/data"
#endif

namespace tamsor::media {

namespace fs = std::filesystem;

namespace {

// Something of that name that is not a folder (a broken link counts: it is the player's
// file, and they learn why it was not used).
bool IsThere(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  // The first status does not follow a link, so a broken one still exists; this second one does,
  // so a link to a folder is refused.
  return !ec && fs::exists(status) && !fs::is_directory(fs::status(path, ec));
}

// Unset, empty and relative values all come back empty, so callers test for one case.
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
    // Candidates puts its own slash before the name.
    if (!installed.empty() && installed.back() == '/') installed.pop_back();
  }
  return DataSearch("./data", PlayerDataDir(), installed);
}

std::vector<std::string> DataSearch::Candidates(const std::string& name) const {
  std::vector<std::string> files;
  for (const std::string* dir : {&localDir_, &playerDir_}) {
    if (!dir->empty() && IsThere(*dir + "/" + name)) files.push_back(*dir + "/" + name);
  }
  if (!installedDir_.empty()) {
    const std::string installed = installedDir_ + "/" + name;
    // With nothing found so far the installed name goes in unchecked; after a find it must exist,
    // or a missing file would come last and be what Path returns.
    if (files.empty() || IsThere(installed)) files.push_back(installed);
  }
  // Reached only without an installed folder; it keeps the list from being empty, which Path's
  // back() relies on.
  if (files.empty()) files.push_back(localDir_ + "/" + name);
  return files;
}

std::string DataSearch::Path(const std::string& name) const { return Candidates(name).back(); }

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
