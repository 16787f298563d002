// picture_file.h: opening a player's picture file. Only a plain file is read: a named pipe, a
// device, a socket or a folder given (or dropped) as a picture is refused without waiting on
// it, however it is named.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tamsor::puzzle_making {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` for reading if it is a plain file. Otherwise returns null with `why` set: the
// system's reason ("No such file or directory") or what the file is instead ("it is a named
// pipe, not a picture file"). Never blocks: the file is opened without waiting and looked at
// before anything is read.
File OpenPlainFile(const std::string& path, std::string& why);

}  // namespace tamsor::puzzle_making
