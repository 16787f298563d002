// picture_load.cpp: a player's PNG or JPEG file told apart, checked and decoded into a 600 x 450
// puzzle picture (the decoders: picture_scale.h).
#include "puzzle_making/picture_load.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "media/game_error.h"
#include "puzzle_making/picture_file.h"
#include "puzzle_making/picture_scale.h"

namespace tamsor::puzzle_making {

namespace picture {

// Turns a path into a puzzle canvas or throws a GameError naming that path. LoadPuzzlePicture
// reads the first bytes, picks the kind from them and passes the same stream to the matching
// decoder, first moving it to where that decoder expects to start. It owns the stream throughout,
// so the file is closed on return and on a throw alike.
[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw media::GameError("Cannot make a puzzle of \"" + path + "\": " + reason);
}

// The side limits are tested before the product, so w * h is only computed for sides up to 20000
// and cannot overflow. 20000 x 5000 is exactly the pixel limit and passes; 20000 x 5001 is
// refused.
void CheckSize(const std::string& path, long long w, long long h) {
  std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
  if (w < kMinPictureW || h < kMinPictureH)
    Fail(path, "the picture is " + size + ", too small; a puzzle needs at least " +
                   std::to_string(kMinPictureW) + " x " + std::to_string(kMinPictureH));
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
    Fail(path, "the picture is " + size + ", too large; at most " +
                   std::to_string(kMaxPictureSide) + " pixels a side and 100 megapixels");
}

}  // namespace picture

Canvas LoadPuzzlePicture(const std::string& path) {
  using picture::CheckSize;
  using picture::Fail;
  std::string why;
  File f = OpenPlainFile(path, why);
  if (!f) Fail(path, why);
  // Enough for a PNG's signature and its header chunk, which must come first.
  unsigned char head[33] = {};
  static_assert(sizeof head >= kKindHeadSize);
  // A short read is no error in itself: `got` tells KindOfHead how much is there, and an empty
  // file ends as kNone.
  std::size_t got = std::fread(head, 1, sizeof head, f.get());
  if (std::ferror(f.get())) Fail(path, std::strerror(errno));
  const PictureKind kind = KindOfHead(head, got);
  if (kind == PictureKind::kPng) {
    if (got == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0) {
      // PNG stores numbers high byte first: 00 00 02 58 in hex is 600. Widening the first byte
      // keeps values from 0x80000000 up positive.
      auto be32 = [&](int at) {
        return static_cast<long long>(head[at]) << 24 | head[at + 1] << 16 | head[at + 2] << 8 |
               head[at + 3];
      };
      CheckSize(path, be32(16), be32(20));
    }
    if (std::fseek(f.get(), 8, SEEK_SET) != 0) Fail(path, std::strerror(errno));
    return picture::DecodePng(f.get(), path);
  }
  if (kind == PictureKind::kJpeg) {
    std::rewind(f.get());
    return picture::DecodeJpeg(f.get(), path);
  }
  if (kind != PictureKind::kNone)
    Fail(path, std::string("not a PNG or JPEG picture (it is a ") + KindName(kind) +
                   " picture; save it as PNG or JPEG to make a puzzle of it)");
  Fail(path, "not a PNG or JPEG picture");
}

}  // namespace tamsor::puzzle_making
