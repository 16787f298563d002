// data_files.h: where the game finds its image lists. The form asks for each list by name;
// the desktop game tries the working directory's data/ and the player's own folder file by
// file before the installed folder; the tests and the simulator read ./data alone.
#pragma once

#include <string>
#include <vector>

namespace tamsor::media {

class DataFiles {
 public:
  virtual ~DataFiles() = default;
  // The file to load for the list NAME ("layout.dxg", "puzzle0.dxg", ...) when there is no
  // choice: the game's own.
  virtual std::string Path(const std::string& name) const = 0;
  // The files that may hold the list NAME, best first. All but the last are the player's:
  // one that does not load, or is not a list of that name's kind, is skipped for the next.
  // The last is the game's own; when it fails the game cannot start.
  virtual std::vector<std::string> Candidates(const std::string& name) const {
    return {Path(name)};
  }
};

// ./data/NAME of the working directory, as a build folder has it.
class WorkingDataFolder : public DataFiles {
 public:
  std::string Path(const std::string& name) const override { return "./data/" + name; }
};

// The installed game's search, file by file: ./data/NAME (a build folder holds all four),
// then the player's own NAME, so one puzzle of the player's replaces one built-in picture,
// then the installed one. A folder that lacks NAME is passed over, so a `data` folder of
// something else in the working directory hides nothing.
class DataSearch : public DataFiles {
 public:
  // Empty folder names are passed over.
  DataSearch(std::string localDir, std::string playerDir, std::string installedDir);
  // The desktop game's search, for an executable in `executableDir`: ./data, the player's
  // folder (PlayerDataDir) and the installed folder found relative to the executable, so an
  // installed tree still works when moved.
  static DataSearch ForExecutable(const std::string& executableDir);

  // The last candidate.
  std::string Path(const std::string& name) const override;
  // Every one of ./data/NAME and the player's NAME that is there (a FIFO or an unreadable
  // file too, so the player learns why it was not used), then the installed NAME. When the
  // installed folder lacks NAME (a build folder) the last file found is the last candidate;
  // when none is anywhere, the installed NAME (else ./data/NAME), which the error names.
  std::vector<std::string> Candidates(const std::string& name) const override;

 private:
  std::string localDir_;
  std::string playerDir_;
  std::string installedDir_;
};

// $XDG_DATA_HOME/tamsor-game/data, with ~/.local/share for an unset, empty or relative
// XDG_DATA_HOME; empty when neither that nor HOME gives an absolute folder.
std::string PlayerDataDir();

}  // namespace tamsor::media
