// dxg.cpp: reading and writing image-list files (.dxg): settings plus one RGB PNG per item;
// loading a list from a file.
#include "media/dxg.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "media/game_error.h"
#include "media/png_file.h"

namespace tamsor::media {

namespace {

constexpr char kMagic[4] = {'T', 'D', 'X', 'G'};
constexpr std::uint32_t kVersion = 1;
// Bounds that no picture of the game comes near; they keep a broken file from asking for
// absurd amounts of memory before anything is checked.
constexpr std::uint32_t kMaxItems = 4096;
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::uint64_t kMaxTotalPixels = std::uint64_t{kMaxSide} * kMaxSide;
// Bytes of the fixed part of an item: four int32 settings, the key flag, the key colour,
// width, height and the PNG block length.
constexpr std::size_t kItemHeaderSize = 4 * 4 + 1 + 4 + 4 + 4 + 4;
// Image-list files are a few megabytes; anything past this is not one of ours.
constexpr std::size_t kMaxListFileSize = std::size_t{64} << 20;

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

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 24));
}

// ---- PNG decoding ----
// libpng reports errors by longjmp. The functions that call setjmp hold only plain data in
// their frames (everything with a destructor lives in the caller), and the callbacks never
// let a C++ exception cross libpng's C frames.

struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
  char message[160];
};

void PngErrorFn(png_structp png, png_const_charp msg) {
  auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(src->message, sizeof src->message, "%s", msg != nullptr ? msg : "unknown");
  png_longjmp(png, 1);
}

void PngWarningFn(png_structp, png_const_charp) {}

void PngReadFn(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > src->size - src->pos) png_error(png, "PNG data cut short");
  std::memcpy(out, src->data + src->pos, length);
  src->pos += length;
}

// Decodes an 8-bit RGB, non-interlaced PNG of exactly w x h into `pixels` (w * h entries,
// 0x00RRGGBB) using `row` (3 * w bytes) as scratch. Returns false with src->message set.
bool DecodePng(PngSource* src, std::uint32_t w, std::uint32_t h, std::uint8_t* row,
               std::uint32_t* pixels) {
  if (src->size < 8 || png_sig_cmp(src->data, 0, 8) != 0) {
    std::snprintf(src->message, sizeof src->message, "not a PNG signature");
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, src, PngErrorFn, PngWarningFn);
  if (png == nullptr) {
    std::snprintf(src->message, sizeof src->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(src->message, sizeof src->message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, src, PngReadFn);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, 1u << 20);
  png_read_info(png, info);
  png_uint_32 pw = 0;
  png_uint_32 ph = 0;
  int depth = 0;
  int colour = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &pw, &ph, &depth, &colour, &interlace, nullptr, nullptr);
  if (pw != w || ph != h) {
    std::snprintf(src->message, sizeof src->message,
                  "the PNG is %lu x %lu but the item says %lu x %lu",
                  static_cast<unsigned long>(pw), static_cast<unsigned long>(ph),
                  static_cast<unsigned long>(w), static_cast<unsigned long>(h));
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (depth != 8 || colour != PNG_COLOR_TYPE_RGB || interlace != PNG_INTERLACE_NONE) {
    std::snprintf(src->message, sizeof src->message,
                  "the PNG is not 8-bit RGB without interlacing");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{w} * 3) {
    std::snprintf(src->message, sizeof src->message, "unexpected PNG row size");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  for (std::uint32_t y = 0; y < h; ++y) {
    png_read_row(png, row, nullptr);
    std::uint32_t* out = pixels + std::size_t{y} * w;
    const std::uint8_t* in = row;
    for (std::uint32_t x = 0; x < w; ++x, in += 3)
      out[x] = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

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
  if (version != kVersion)
    Fail(name, "unknown format version " + std::to_string(version));
  const std::uint32_t count = r.U32("the header");
  if (count > kMaxItems)
    Fail(name, "it claims " + std::to_string(count) + " items, more than " +
                   std::to_string(kMaxItems));
  // Every item needs at least its fixed part and a PNG signature.
  if (std::uint64_t{count} * (kItemHeaderSize + 8) > r.Remaining())
    Fail(name, "the file ends before its " + std::to_string(count) + " items");

  std::vector<ImageItem> items;
  items.reserve(count);
  std::uint64_t totalPixels = 0;
  std::vector<std::uint8_t> row;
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
      Fail(name, where + " has a picture size of " + std::to_string(w) + " x " +
                     std::to_string(h) + " (each side must be 1 to " +
                     std::to_string(kMaxSide) + ")");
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
    PngSource src{r.Bytes(pngLength, where + " picture"), pngLength, 0, {}};

    item.width = static_cast<int>(w);
    item.height = static_cast<int>(h);
    item.pixels.assign(std::size_t{w} * h, 0u);
    row.assign(std::size_t{w} * 3, 0);
    if (!DecodePng(&src, w, h, row.data(), item.pixels.data()))
      Fail(name, where + " has a picture that cannot be decoded (" +
                     std::string(src.message) + ")");
    if (src.pos != src.size) Fail(name, where + " has bytes after the end of its PNG");
    items.push_back(std::move(item));
  }
  if (r.Remaining() != 0)
    Fail(name, std::to_string(r.Remaining()) + " unexpected bytes after the last item");
  return items;
}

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
        item.skipHeight < 0 || item.patternWidth > item.width ||
        item.patternHeight > item.height || item.transparentColor > 0xFFFFFFu)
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

void WriteDxgFile(const std::string& path, const std::vector<ImageItem>& items) {
  const std::vector<std::uint8_t> bytes = EncodeDxg(items);
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw GameError("Cannot write file \"" + temp + "\": " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw GameError("Cannot write file \"" + temp + "\"");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw GameError("Cannot rename \"" + temp + "\" to \"" + path + "\": " + ec.message());
  }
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

void LoadImageList(ImageList& list, const std::string& file) {
  const std::string path = FullPath(file);
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    const int error = errno;
    throw GameError("Cannot open file \"" + path + "\". " + SystemReason(error));
  }
  FileCloser closer{f};

  list.Items().clear();

  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
    if (got > 0) {
      if (bytes.size() + got > kMaxListFileSize)
        throw GameError("Invalid image list file \"" + path + "\": larger than " +
                        std::to_string(kMaxListFileSize >> 20) + " MiB");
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

  list.Items() = ParseDxg(bytes.data(), bytes.size(), path);
  // A list attached to a running display is prepared at once; otherwise when it starts.
  list.Prepare(list.Prepared());
}

}  // namespace tamsor::media
