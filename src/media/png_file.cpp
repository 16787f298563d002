// png_file.cpp: the PNG encoder (libpng) and writing PNG files.
#include "media/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "media/game_error.h"

namespace tamsor::media {

namespace {

// libpng reports errors by longjmp. The function that calls setjmp holds only plain data in
// its frame (everything with a destructor lives in the caller), and the callbacks never let a
// C++ exception cross libpng's C frames.

void PngWarningFn(png_structp, png_const_charp) {}

// Shared by the write and error callbacks, since libpng hands each of them this pointer; the
// vector belongs to EncodePng, which reads the message after a failure.
struct PngSink {
  std::vector<std::uint8_t>* out;
  char message[160];
};

void PngWriteFn(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    sink->out->insert(sink->out->end(), data, data + length);
  } catch (...) {
    ok = false;
  }
  // Raised only after the catch block has ended: png_error jumps away, and a jump out of the
  // handler would leave the caught exception unfinished.
  if (!ok) png_error(png, "out of memory");
}

// Bytes go straight into the vector, so nothing is left to flush; given a null here, libpng would
// use its own flush, which takes the sink for a FILE.
void PngFlushFn(png_structp) {}

// Must not return to libpng: it keeps the text, cut to 159 characters, then jumps to the setjmp in
// EncodeRows.
void PngSinkErrorFn(png_structp png, png_const_charp msg) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", msg != nullptr ? msg : "unknown");
  png_longjmp(png, 1);
}

// Encodes w x h RGB rows; `rows` holds h pointers to 3 * w bytes each, already filled.
bool EncodeRows(PngSink* sink, std::uint32_t w, std::uint32_t h, png_bytepp rows) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, PngSinkErrorFn, PngWarningFn);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // An error in any call below lands here with a nonzero result. Both pointers were set before
  // setjmp and are unchanged since, so they can still be freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, PngWriteFn, PngFlushFn);
  png_set_compression_level(png, 6);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint32_t> pixels,
                                    const std::string& what) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height)
    throw GameError("Cannot encode " + what + " as PNG: the picture has no pixels");
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  // Widening w first keeps the product out of 32-bit arithmetic. The row pointers lead into this
  // buffer, so it must keep its size until EncodeRows returns.
  std::vector<std::uint8_t> rgb(std::size_t{w} * h * 3);
  std::vector<png_bytep> rows(h);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint8_t* o = rgb.data() + std::size_t{y} * w * 3;
    rows[y] = o;
    const std::uint32_t* in = pixels.data() + std::size_t{y} * w;
    // The top byte is dropped: 0x00123456 becomes the bytes 0x12, 0x34, 0x56.
    for (std::uint32_t x = 0; x < w; ++x) {
      *o++ = static_cast<std::uint8_t>(in[x] >> 16);
      *o++ = static_cast<std::uint8_t>(in[x] >> 8);
      *o++ = static_cast<std::uint8_t>(in[x]);
    }
  }
  std::vector<std::uint8_t> png;
  PngSink sink{&png, {}};
  if (!EncodeRows(&sink, w, h, rows.data()))
    throw GameError("Cannot encode " + what + " as PNG: " + std::string(sink.message));
  return png;
}

void WritePngFile(const std::string& path, int width, int height,
                  std::span<const std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height)
    throw GameError("Cannot write \"" + path + "\": the picture has no pixels");
  // Encoded in full before the file is opened, because opening truncates it: a picture that fails
  // to encode leaves an existing file as it was.
  const std::vector<std::uint8_t> png = EncodePng(width, height, pixels, "\"" + path + "\"");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw GameError("Cannot write \"" + path + "\": " + std::strerror(errno));
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing pushes out what the stream still buffers, so the check after it catches a failed write
  // as well as a failed flush.
  out.close();
  if (!out) throw GameError("Cannot write \"" + path + "\"");
}

}  // namespace tamsor::media
