// picture_file.h: a player's picture file: what kind of picture it is, by its first bytes or
// its name, and opening it. Only a plain file is read: a named pipe, a device, a socket or a
// folder given (or dropped) as a picture is refused without waiting on it, however it is named.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace tamsor::puzzle_making {

// The pictures a puzzle is made of (PNG, JPEG), and those a player may well try that it cannot
// be made of, so that they are told so.
enum class PictureKind { kNone, kPng, kJpeg, kGif, kWebp, kBmp, kTiff, kHeic, kAvif };

// How many first bytes tell every kind apart.
constexpr std::size_t kKindHeadSize = 18;
// The kind a file's first `size` bytes say it is (kNone for anything else, or too few bytes).
PictureKind KindOfHead(const unsigned char* head, std::size_t size);
// The kind a file's name says it is, by its extension in any case.
PictureKind KindOfName(const std::string& path);
// "PNG", "JPEG", "GIF", "WebP", "BMP", "TIFF", "HEIC", "AVIF"; "" for kNone.
const char* KindName(PictureKind kind);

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
