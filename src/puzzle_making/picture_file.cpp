// picture_file.cpp: a plain file opened without waiting on whatever else it may be.
#include "puzzle_making/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace tamsor::puzzle_making {

namespace {

// Tells what kind of picture a file is, from its leading bytes or its extension, and opens a path
// only if it leads to a regular file. KindOfHead and KindOfName work apart and can disagree about
// one file; neither opens anything. OpenPlainFile opens first and then examines the open
// descriptor, so the check and the later reads concern the same file even if the path is replaced
// meanwhile. NotAFile words the refusal from the mode found there.
const char* NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a picture file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a picture file";
  if (S_ISSOCK(mode)) return "it is a socket, not a picture file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a picture file";
  return "it is not a plain file";
}

// The length test comes first, so memcmp never reads past `size`. strlen ends a signature at its
// first zero byte, which is why the TIFF tests compare their zero bytes separately.
bool Starts(const unsigned char* head, std::size_t size, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return size >= at + n && std::memcmp(head + at, text, n) == 0;
}

// Gives the same value whatever the host's byte order: 28 00 00 00 in hex is 40. The casts keep a
// high top byte from being shifted into an int's sign bit.
std::uint32_t Le32(const unsigned char* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

PictureKind KindOfHead(const unsigned char* head, std::size_t size) {
  if (Starts(head, size, 0, "\x89PNG\r\n\x1a\n")) return PictureKind::kPng;
  if (Starts(head, size, 0, "\xFF\xD8\xFF")) return PictureKind::kJpeg;
  if (Starts(head, size, 0, "GIF87a") || Starts(head, size, 0, "GIF89a")) return PictureKind::kGif;
  if (Starts(head, size, 0, "RIFF") && Starts(head, size, 8, "WEBP")) return PictureKind::kWebp;
  if (Starts(head, size, 0, "II*") && size >= 4 && head[3] == 0) return PictureKind::kTiff;
  if (Starts(head, size, 0, "MM") && size >= 4 && head[2] == 0 && head[3] == '*')
    return PictureKind::kTiff;
  // "BM" alone starts many a text; the size of the header that follows the file header is
  // one of the few that BMP files have.
  if (Starts(head, size, 0, "BM") && size >= 18) {
    // The file header takes 14 bytes and this field the next four, hence the 18 bytes asked for
    // above.
    const std::uint32_t info = Le32(head + 14);
    if (info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 ||
        info == 124)
      return PictureKind::kBmp;
  }
  // The HEIF container: a box "ftyp" first, whose major brand names the picture's coding.
  if (Starts(head, size, 4, "ftyp")) {
    // The brand sits at bytes 8 to 11, after the box's size and type. Other major brands fall
    // through to kNone.
    for (const char* brand : {"avif", "avis"})
      if (Starts(head, size, 8, brand)) return PictureKind::kAvif;
    for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"})
      if (Starts(head, size, 8, brand)) return PictureKind::kHeic;
  }
  return PictureKind::kNone;
}

PictureKind KindOfName(const std::string& path) {
  // The extension keeps its dot and starts at the last one, so "a.b.PNG" gives ".PNG"; a file
  // called just ".png" has none.
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const struct {
    const char* ext;
    PictureKind kind;
  } kByName[] = {
      {".png", PictureKind::kPng},   {".jpg", PictureKind::kJpeg},  {".jpeg", PictureKind::kJpeg},
      {".gif", PictureKind::kGif},   {".webp", PictureKind::kWebp}, {".bmp", PictureKind::kBmp},
      {".tif", PictureKind::kTiff},  {".tiff", PictureKind::kTiff}, {".heic", PictureKind::kHeic},
      {".heif", PictureKind::kHeic}, {".avif", PictureKind::kAvif},
  };
  for (const auto& row : kByName)
    if (ext == row.ext) return row.kind;
  return PictureKind::kNone;
}

const char* KindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::kPng: return "PNG";
    case PictureKind::kJpeg: return "JPEG";
    case PictureKind::kGif: return "GIF";
    case PictureKind::kWebp: return "WebP";
    case PictureKind::kBmp: return "BMP";
    case PictureKind::kTiff: return "TIFF";
    case PictureKind::kHeic: return "HEIC";
    case PictureKind::kAvif: return "AVIF";
    case PictureKind::kNone: break;
  }
  return "";
}

File OpenPlainFile(const std::string& path, std::string& why) {
  // Opening a pipe for reading would wait for a writer; without O_NONBLOCK it never returns.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // The reason is read before close, which may overwrite errno.
    why = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    why = NotAFile(st.st_mode);
    ::close(fd);
    return nullptr;
  }
  // Only the open had to be non-blocking, so the flag is cleared before the stream is handed out.
  // Failure here is not treated as a refusal.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Once this succeeds the stream owns the descriptor and closes it through FileCloser; if it
  // fails, the descriptor must still be closed here.
  File f(::fdopen(fd, "rb"));
  if (!f) {
    why = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

}  // namespace tamsor::puzzle_making
