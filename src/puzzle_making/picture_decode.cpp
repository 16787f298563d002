// picture_decode.cpp: a player's PNG or JPEG decoded row by row by libpng and libjpeg (the
// desktop's decoders; the page has stb_image's, page/picture_decode_stb.cpp).
#include "puzzle_making/picture_scale.h"  // first: jpeglib.h needs <cstdio> before it

#include <jerror.h>  // after jpeglib.h: the message codes
#include <jpeglib.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <memory>

#include "puzzle_making/exif.h"
#include "puzzle_making/picture_load.h"

namespace tamsor::puzzle_making::picture {

namespace {

// ---- PNG ----

struct PngErrors {
  char message[200] = "";
  std::jmp_buf jump;
};

void PngError(png_structp png, png_const_charp msg) {
  auto* e = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(e->message, sizeof e->message, "%s", msg ? msg : "unknown error");
  std::longjmp(e->jump, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// libpng's own reading says only "Read Error" when the file ends; say where it ended.
struct PngSource {
  std::FILE* f;
  unsigned long long offset;  // bytes read so far, the signature included
};
void PngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  const std::size_t got = std::fread(data, 1, length, src->f);
  src->offset += got;
  if (got == length) return;
  char message[120];
  if (std::ferror(src->f))
    std::snprintf(message, sizeof message, "%s", std::strerror(errno));
  else
    std::snprintf(message, sizeof message, "the file ends early, after %llu bytes", src->offset);
  png_error(png, message);
}

// The libpng calls, kept free of objects with destructors because libpng reports errors by
// jumping back to the setjmp here; the buffers belong to the caller. Returns 0 on success,
// 1 on a decoding error (message in `errors`), 2 when the size is out of bounds.
int ReadPng(PngSource* source, PngErrors* errors, CoverScaler** scaler,
            std::vector<std::uint8_t>* rgba, std::vector<std::uint8_t>* rgb, png_uint_32* w,
            png_uint_32* h, bool* interlaced) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, errors, PngError, PngWarning);
  if (!png) return 1;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(errors->jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
  }
  png_set_read_fn(png, source, PngRead);
  png_set_sig_bytes(png, 8);
  // Our own limits below give the clearer message; keep libpng's out of their way.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_read_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  *interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  long long pixels = static_cast<long long>(*w) * *h;
  if (*w < static_cast<png_uint_32>(kMinPictureW) || *h < static_cast<png_uint_32>(kMinPictureH) ||
      *w > static_cast<png_uint_32>(kMaxPictureSide) ||
      *h > static_cast<png_uint_32>(kMaxPictureSide) || pixels > kMaxPicturePixels ||
      (*interlaced && pixels > kMaxInterlacedPixels)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 2;
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *scaler = new CoverScaler(static_cast<int>(*w), static_cast<int>(*h));
  std::size_t rowBytes = static_cast<std::size_t>(*w) * 4;
  // An interlaced picture arrives in seven passes over the whole of it.
  rgba->resize(passes > 1 ? rowBytes * *h : rowBytes);
  rgb->resize(static_cast<std::size_t>(*w) * 3);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < *h; ++y) {
      png_bytep row = rgba->data() + (passes > 1 ? rowBytes * y : 0);
      png_read_row(png, row, nullptr);
      if (passes == 1) {
        FlattenRow(row, rgb->data(), *w);
        (*scaler)->AddRow(static_cast<int>(y), rgb->data());
      }
    }
  if (passes > 1)
    for (png_uint_32 y = 0; y < *h; ++y) {
      FlattenRow(rgba->data() + rowBytes * y, rgb->data(), *w);
      (*scaler)->AddRow(static_cast<int>(y), rgb->data());
    }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return 0;
}

Canvas LoadPng(std::FILE* f, const std::string& path) {
  PngErrors errors;
  CoverScaler* raw = nullptr;
  std::vector<std::uint8_t> rgba, rgb;
  png_uint_32 w = 0, h = 0;
  bool interlaced = false;
  PngSource source{f, 8};
  int rc = ReadPng(&source, &errors, &raw, &rgba, &rgb, &w, &h, &interlaced);
  std::unique_ptr<CoverScaler> scaler(raw);
  if (rc == 2) {
    CheckSize(path, w, h);
    Fail(path, "an interlaced PNG of " + std::to_string(w) + " x " + std::to_string(h) +
                   " pixels is too large (at most 32 megapixels); save it without interlacing");
  }
  if (rc != 0) Fail(path, std::string("broken PNG file (") + errors.message + ")");
  return scaler->Finish();
}

// ---- JPEG ----

struct JpegErrors {
  jpeg_error_mgr mgr;  // first, so the decoder's error pointer is also ours
  char message[JMSG_LENGTH_MAX] = "";
  bool warned = false;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}
// libjpeg only warns about damaged data. A file that only lacks its end marker, or has bytes
// between its markers, decodes whole, as every viewer shows it; but data that ends inside the
// picture (a file cut short would come out grey at the bottom) or cannot be decoded makes no
// puzzle, so those warnings are kept as an error.
void JpegMessage(j_common_ptr cinfo, int level) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  const int code = cinfo->err->msg_code;
  const bool damaged =
      code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_MUST_RESYNC;
  if (level < 0 && damaged && !e->warned) {
    (*cinfo->err->format_message)(cinfo, e->message);
    e->warned = true;
  }
}

// What libjpeg may take to decode a picture: a progressive file keeps every coefficient of
// every component (64 of 2 bytes a block, blocks rounded up to the sampling) until its last
// scan, besides rows and tables. The sizes are checked before this is asked, so within the
// picture limits it stays below kJpegMemoryCeiling; a header beyond that (many components) is
// refused before decoding.
constexpr long long kJpegMemoryMargin = 64LL << 20;
constexpr long long kJpegMemoryCeiling = 1LL << 30;

long long JpegMemoryNeeded(const jpeg_decompress_struct& cinfo) {
  long long bytes = kJpegMemoryMargin;
  const long long maxH = std::max(cinfo.max_h_samp_factor, 1);
  const long long maxV = std::max(cinfo.max_v_samp_factor, 1);
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& comp = cinfo.comp_info[c];
    const long long h = std::max(comp.h_samp_factor, 1), v = std::max(comp.v_samp_factor, 1);
    // Component size in pixels, then in 8 x 8 blocks, then rounded up to whole sampling units.
    const long long pw = (static_cast<long long>(cinfo.image_width) * h + maxH - 1) / maxH;
    const long long ph = (static_cast<long long>(cinfo.image_height) * v + maxV - 1) / maxV;
    const long long bw = ((pw + 7) / 8 + h - 1) / h * h;
    const long long bh = ((ph + 7) / 8 + v - 1) / v * v;
    bytes += bw * bh * DCTSIZE2 * static_cast<long long>(sizeof(JCOEF));
  }
  return bytes;
}

// The EXIF Orientation from the first APP1 marker that holds one; 1 without.
int JpegOrientation(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
        std::memcmp(m->data, "Exif\0\0", 6) == 0)
      return ExifOrientation(m->data, m->data_length);
  return 1;
}

// Like ReadPng: libjpeg jumps back here on an error, so nothing with a destructor lives here.
// Returns 0 on success, 1 on a decoding error, 2 when the size is out of bounds (w, h set,
// turned the way the picture is shown), 3 when the header asks for too much memory.
int ReadJpeg(std::FILE* f, JpegErrors* errors, CoverScaler** scaler,
             std::vector<std::uint8_t>* rowBuffer, unsigned* w, unsigned* h) {
  jpeg_decompress_struct cinfo;
  cinfo.err = jpeg_std_error(&errors->mgr);
  errors->mgr.error_exit = JpegErrorExit;
  errors->mgr.emit_message = JpegMessage;
  if (setjmp(errors->jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 1;
  }
  jpeg_create_decompress(&cinfo);
  // Nothing is decoded before the cap below is set; the header alone needs little.
  cinfo.mem->max_memory_to_use = kJpegMemoryMargin;
  jpeg_stdio_src(&cinfo, f);
  // The EXIF block, for the way up the photo was taken (at most one marker's 64 kB).
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  const int orientation = JpegOrientation(cinfo);
  const bool quarter = orientation >= 5;
  *w = quarter ? cinfo.image_height : cinfo.image_width;
  *h = quarter ? cinfo.image_width : cinfo.image_height;
  if (*w < static_cast<unsigned>(kMinPictureW) || *h < static_cast<unsigned>(kMinPictureH) ||
      *w > static_cast<unsigned>(kMaxPictureSide) || *h > static_cast<unsigned>(kMaxPictureSide) ||
      static_cast<long long>(*w) * *h > kMaxPicturePixels) {
    jpeg_destroy_decompress(&cinfo);
    return 2;
  }
  const long long memory = JpegMemoryNeeded(cinfo);
  if (memory > kJpegMemoryCeiling) {
    jpeg_destroy_decompress(&cinfo);
    return 3;
  }
  cinfo.mem->max_memory_to_use = static_cast<long>(memory);
  // Print-ready CMYK files come as they are and are turned to RGB here; all else as RGB.
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // Decoded at full size, however big: the scaler averages every decoded pixel, as the page
  // does with its own decoder, so the two make the same puzzle but for the decoders' rounding.
  // (Shrinking in the decoder by 2, 4 or 8 would be faster, but its scaled transform has no
  // counterpart on the page.)
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1;
  jpeg_start_decompress(&cinfo);
  *scaler = new CoverScaler(static_cast<int>(cinfo.output_width),
                            static_cast<int>(cinfo.output_height), orientation);
  rowBuffer->resize(static_cast<std::size_t>(cinfo.output_width) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rowBuffer->data();
    int y = static_cast<int>(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (cmyk) {
      // Adobe's files store the inks inverted; others straight.
      bool inverted = cinfo.saw_Adobe_marker;
      std::uint8_t* p = rowBuffer->data();
      for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
        unsigned k = inverted ? p[x * 4 + 3] : 255u - p[x * 4 + 3];
        for (int c = 0; c < 3; ++c) {
          unsigned ink = inverted ? p[x * 4 + c] : 255u - p[x * 4 + c];
          p[x * 3 + c] = static_cast<std::uint8_t>((ink * k + 127) / 255);
        }
      }
    }
    (*scaler)->AddRow(y, rowBuffer->data());
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return errors->warned ? 1 : 0;
}

Canvas LoadJpeg(std::FILE* f, const std::string& path) {
  JpegErrors errors;
  CoverScaler* raw = nullptr;
  std::vector<std::uint8_t> row;
  unsigned w = 0, h = 0;
  int rc = ReadJpeg(f, &errors, &raw, &row, &w, &h);
  std::unique_ptr<CoverScaler> scaler(raw);
  if (rc == 2) CheckSize(path, w, h);
  if (rc == 3)
    Fail(path, "the JPEG's header asks for more memory than a picture of " + std::to_string(w) +
                   " x " + std::to_string(h) + " pixels needs; it is not decoded");
  if (rc != 0) Fail(path, std::string("broken JPEG file (") + errors.message + ")");
  return scaler->Finish();
}

}  // namespace

Canvas DecodePng(std::FILE* f, const std::string& path) { return LoadPng(f, path); }
Canvas DecodeJpeg(std::FILE* f, const std::string& path) { return LoadJpeg(f, path); }

}  // namespace tamsor::puzzle_making::picture
