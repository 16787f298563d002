// png_decode_libpng.cpp: list pictures decoded by libpng (the desktop's build).
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "media/dxg_format.h"
#include "media/png_decode.h"

namespace tamsor::media {

namespace {

using dxg::kMaxSide;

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

}  // namespace

std::string DecodeListPng(const std::uint8_t* data, std::size_t size, std::uint32_t width,
                          std::uint32_t height, std::uint32_t* pixels, std::size_t& used) {
  PngSource src{data, size, 0, {}};
  std::vector<std::uint8_t> row(std::size_t{width} * 3, 0);
  if (!DecodePng(&src, width, height, row.data(), pixels)) return src.message;
  used = src.pos;
  return "";
}

}  // namespace tamsor::media
