// data_files.h: where the game finds its image lists. The form asks for each list by name;
// the desktop game searches the working directory's data/, the player's own folder and the
// installed folder, the tests and the simulator read ./data alone.
#pragma once

#include <string>

namespace tamsor::media {

class DataFiles {
 public:
  virtual ~DataFiles() = default;
  // The file to load for the list NAME ("layout.dxg", "puzzle0.dxg", ...).
  virtual std::string Path(const std::string& name) const = 0;
};

// ./data/NAME of the working directory, as a build folder has it.
class WorkingDataFolder : public DataFiles {
 public:
  std::string Path(const std::string& name) const override { return "./data/" + name; }
};

// The installed game's search: ./data when that folder exists (a build folder: everything
// comes from there); otherwise the player's own folder file by file, so one puzzle of the
// player's replaces one built-in picture; otherwise the installed folder.
class DataSearch : public DataFiles {
 public:
  // Empty folders are skipped.
  DataSearch(std::string localDir, std::string playerDir, std::string installedDir);
  // The desktop game's search, for an executable in `executableDir`: ./data, the player's
  // folder (PlayerDataDir) and the installed folder found relative to the executable, so an
  // installed tree still works when moved.
  static DataSearch ForExecutable(const std::string& executableDir);

  std::string Path(const std::string& name) const override;
  // Where the player's own lists go (empty when there is no home to put them in).
  const std::string& PlayerDir() const { return playerDir_; }

 private:
  std::string localDir_;
  std::string playerDir_;
  std::string installedDir_;
};

// $XDG_DATA_HOME/tamsor-game/data, with ~/.local/share for an unset, empty or relative
// XDG_DATA_HOME; empty when neither that nor HOME gives an absolute folder.
std::string PlayerDataDir();

}  // namespace tamsor::media
