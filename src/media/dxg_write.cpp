// dxg_write.cpp: writing image-list files (.dxg), their pictures encoded as PNG. The generators,
// tamsor-make-puzzle and the game's picture drop write them, each through a temporary file of
// its own and a rename, so a list file is always whole.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "media/dxg.h"
#include "media/dxg_format.h"
#include "media/game_error.h"
#include "media/png_file.h"

namespace tamsor::media {

namespace {

using dxg::kMagic;
using dxg::kMaxItems;
using dxg::kMaxSide;
using dxg::kVersion;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 24));
}

std::string Describe(int index) { return "item " + std::to_string(index); }

}  // namespace

std::vector<std::uint8_t> EncodeDxg(const std::vector<ImageItem>& items) {
  if (items.size() > kMaxItems)
    throw GameError("Cannot encode an image list of " + std::to_string(items.size()) + " items");
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  PutU32(out, kVersion);
  PutU32(out, static_cast<std::uint32_t>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ImageItem& item = items[i];
    const std::string where = Describe(static_cast<int>(i));
    if (item.width <= 0 || item.height <= 0 || item.width > static_cast<int>(kMaxSide) ||
        item.height > static_cast<int>(kMaxSide) ||
        item.pixels.size() != static_cast<std::size_t>(item.width) * item.height)
      throw GameError("Cannot encode " + where + ": bad picture size");
    if (item.patternWidth < 0 || item.patternHeight < 0 || item.skipWidth < 0 ||
        item.skipHeight < 0 || item.patternWidth > item.width || item.patternHeight > item.height ||
        item.transparentColor > 0xFFFFFFu)
      throw GameError("Cannot encode " + where + ": bad settings");
    const auto w = static_cast<std::uint32_t>(item.width);
    const auto h = static_cast<std::uint32_t>(item.height);
    const std::vector<std::uint8_t> png = EncodePng(item.width, item.height, item.pixels, where);
    PutU32(out, static_cast<std::uint32_t>(item.patternWidth));
    PutU32(out, static_cast<std::uint32_t>(item.patternHeight));
    PutU32(out, static_cast<std::uint32_t>(item.skipWidth));
    PutU32(out, static_cast<std::uint32_t>(item.skipHeight));
    out.push_back(item.transparent ? 1 : 0);
    PutU32(out, item.transparentColor);
    PutU32(out, w);
    PutU32(out, h);
    PutU32(out, static_cast<std::uint32_t>(png.size()));
    out.insert(out.end(), png.begin(), png.end());
  }
  return out;
}

namespace {

// A new file beside `path` for writing, under a name no one else is writing: `path`.tmp and
// six random letters, created only if it did not exist (so two writers of one list never
// share it). The mode is that of any new file, the umask applied. Returns the descriptor.
int CreateTemporaryBeside(const std::string& path, std::string& temp) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = path + ".tmp";
    for (int i = 0; i < 6; ++i) temp += kLetters[letter(pick)];
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST)
      throw GameError("Cannot write file \"" + path + "\": " + std::strerror(errno));
  }
  throw GameError("Cannot write file \"" + path + "\": no free temporary name beside it");
}

// Writes all of `bytes`; false with errno set on a failure.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void WriteDxgFile(const std::string& path, const std::vector<ImageItem>& items) {
  const std::vector<std::uint8_t> bytes = EncodeDxg(items);
  std::string temp;
  const int fd = CreateTemporaryBeside(path, temp);
  const bool written = WriteAll(fd, bytes);
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    const int error = !written ? writeError : errno;
    ::unlink(temp.c_str());
    throw GameError("Cannot write file \"" + path + "\": " + std::strerror(error));
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw GameError("Cannot rename \"" + temp + "\" to \"" + path + "\": " + std::strerror(error));
  }
}

}  // namespace tamsor::media
