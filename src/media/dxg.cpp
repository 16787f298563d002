// dxg.cpp: reading image-list files (.dxg): settings plus one RGB PNG per item; loading a
// list from a file. Writing them is in dxg_write.cpp.
#include "media/dxg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "media/dxg_format.h"
#include "media/game_error.h"
#include "media/png_decode.h"

namespace tamsor::media {

namespace {

using dxg::kItemHeaderSize;
using dxg::kMagic;
using dxg::kMaxItems;
using dxg::kMaxListFileSize;
using dxg::kMaxSide;
using dxg::kMaxTotalPixels;
using dxg::kVersion;

[[noreturn]] void Fail(const std::string& name, const std::string& reason) {
  throw GameError("Invalid image list file \"" + name + "\": " + reason);
}

// ---- little-endian byte reader that never reads past the end ----

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size, const std::string& name)
      : data_(data), size_(size), name_(name) {}

  std::size_t Remaining() const { return size_ - pos_; }

  void Need(std::size_t n, const std::string& what) const {
    if (Remaining() < n) Fail(name_, "the file ends in the middle of " + what);
  }
  std::uint32_t U32(const std::string& what) {
    Need(4, what);
    const std::uint8_t* p = data_ + pos_;
    pos_ += 4;
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
  }
  std::int32_t I32(const std::string& what) { return static_cast<std::int32_t>(U32(what)); }
  std::uint8_t U8(const std::string& what) {
    Need(1, what);
    return data_[pos_++];
  }
  const std::uint8_t* Bytes(std::size_t n, const std::string& what) {
    Need(n, what);
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  const std::string& name_;
};

std::string Describe(int index) { return "item " + std::to_string(index); }

}  // namespace

std::vector<ImageItem> ParseDxg(const std::uint8_t* data, std::size_t size,
                                const std::string& name) {
  Reader r(data, size, name);
  if (size == 0) Fail(name, "the file is empty");
  r.Need(4, "the header");
  const std::uint8_t* magic = r.Bytes(4, "the header");
  if (std::memcmp(magic, kMagic, 4) != 0) Fail(name, "it does not start with \"TDXG\"");
  const std::uint32_t version = r.U32("the header");
  if (version != kVersion) Fail(name, "unknown format version " + std::to_string(version));
  const std::uint32_t count = r.U32("the header");
  if (count > kMaxItems)
    Fail(name,
         "it claims " + std::to_string(count) + " items, more than " + std::to_string(kMaxItems));
  // Every item needs at least its fixed part and a PNG signature.
  if (std::uint64_t{count} * (kItemHeaderSize + 8) > r.Remaining())
    Fail(name, "the file ends before its " + std::to_string(count) + " items");

  std::vector<ImageItem> items;
  items.reserve(count);
  std::uint64_t totalPixels = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string where = Describe(static_cast<int>(i));
    ImageItem item;
    item.patternWidth = r.I32(where + " settings");
    item.patternHeight = r.I32(where + " settings");
    item.skipWidth = r.I32(where + " settings");
    item.skipHeight = r.I32(where + " settings");
    const std::uint8_t key = r.U8(where + " settings");
    item.transparentColor = r.U32(where + " settings");
    const std::uint32_t w = r.U32(where + " picture size");
    const std::uint32_t h = r.U32(where + " picture size");
    const std::uint32_t pngLength = r.U32(where + " picture size");

    if (key > 1) Fail(name, where + " has a transparency flag of " + std::to_string(key));
    item.transparent = key == 1;
    if (item.transparentColor > 0xFFFFFFu)
      Fail(name, where + " has a colour key with a nonzero top byte");
    if (item.patternWidth < 0 || item.patternHeight < 0)
      Fail(name, where + " has a negative pattern size");
    if (item.skipWidth < 0 || item.skipHeight < 0)
      Fail(name, where + " has a negative pattern gap");
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
      Fail(name, where + " has a picture size of " + std::to_string(w) + " x " + std::to_string(h) +
                     " (each side must be 1 to " + std::to_string(kMaxSide) + ")");
    if (static_cast<std::uint32_t>(item.patternWidth) > w ||
        static_cast<std::uint32_t>(item.patternHeight) > h)
      Fail(name, where + " has a pattern larger than its picture");
    totalPixels += std::uint64_t{w} * h;
    if (totalPixels > kMaxTotalPixels)
      Fail(name, "its pictures hold more than " + std::to_string(kMaxTotalPixels) + " pixels");
    if (pngLength > r.Remaining())
      Fail(name, where + " has a picture block of " + std::to_string(pngLength) +
                     " bytes, beyond the end of the file");
    // Deflate packs at most 1032 bytes into one, so a block far too small for the picture's
    // rows is refused before its pixels are allocated.
    const std::uint64_t rawBytes = std::uint64_t{h} * (std::uint64_t{w} * 3 + 1);
    if (rawBytes > std::uint64_t{pngLength} * 1032 + 4096)
      Fail(name, where + " has a picture block of " + std::to_string(pngLength) +
                     " bytes, too short for " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels");
    const std::uint8_t* png = r.Bytes(pngLength, where + " picture");

    item.width = static_cast<int>(w);
    item.height = static_cast<int>(h);
    item.pixels.assign(std::size_t{w} * h, 0u);
    std::size_t used = 0;
    const std::string failure = DecodeListPng(png, pngLength, w, h, item.pixels.data(), used);
    if (!failure.empty())
      Fail(name, where + " has a picture that cannot be decoded (" + failure + ")");
    if (used != pngLength) Fail(name, where + " has bytes after the end of its PNG");
    items.push_back(std::move(item));
  }
  if (r.Remaining() != 0)
    Fail(name, std::to_string(r.Remaining()) + " unexpected bytes after the last item");
  return items;
}

namespace {

// The system's description of an error, without the trailing blanks and full stops that
// some systems end it with (the message adds its own).
std::string SystemReason(int error) {
  std::string reason = std::strerror(error);
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.' ||
                             reason.back() == '\t' || reason.back() == '\n'))
    reason.pop_back();
  return reason;
}

std::string FullPath(const std::string& file) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(file, ec);
  if (ec) return file;
  return full.lexically_normal().string();
}

// Closes the file however the load ends.
struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

namespace {

// Opens the list file `file` (shown as `path` in messages) for reading. Opened without
// waiting (a FIFO of that name would block until a writer came): only a regular file can
// be a list, and that is looked at before a byte is read.
std::FILE* OpenListFile(const std::string& file, const std::string& path) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw GameError("Cannot open file \"" + path + "\". " + SystemReason(error));
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    const int error = errno;
    ::close(fd);
    throw GameError("Cannot open file \"" + path + "\". " + SystemReason(error));
  }
  return f;
}

std::vector<ImageItem> ReadListFile(std::FILE* f, const std::string& path) {
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0) {
    const int error = errno;
    throw GameError("Cannot read file \"" + path + "\". " + SystemReason(error));
  }
  if (!S_ISREG(st.st_mode)) Fail(path, "it is not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxListFileSize)
    Fail(path, "larger than " + std::to_string(kMaxListFileSize >> 20) + " MiB");

  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
    if (got > 0) {
      // The file may grow while it is read.
      if (bytes.size() + got > kMaxListFileSize)
        Fail(path, "larger than " + std::to_string(kMaxListFileSize >> 20) + " MiB");
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (got < sizeof chunk) {
      if (std::ferror(f) != 0) {
        const int error = errno;
        throw GameError("Cannot read file \"" + path + "\". " + SystemReason(error));
      }
      break;
    }
  }
  return ParseDxg(bytes.data(), bytes.size(), path);
}

}  // namespace

std::vector<ImageItem> ReadImageListFile(const std::string& file) {
  const std::string path = FullPath(file);
  FileCloser closer{OpenListFile(file, path)};
  return ReadListFile(closer.file, path);
}

void LoadImageList(ImageList& list, const std::string& file) {
  const std::string path = FullPath(file);
  // A file that cannot even be opened leaves the list alone; past that it is emptied first.
  FileCloser closer{OpenListFile(file, path)};
  list.Items().clear();
  list.Items() = ReadListFile(closer.file, path);
  // A list attached to a running display is prepared at once; otherwise when it starts.
  list.Prepare(list.Prepared());
}

}  // namespace tamsor::media
