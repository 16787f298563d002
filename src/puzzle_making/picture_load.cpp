// picture_load.cpp: reading PNG and JPEG pictures row by row into a 600 x 450 puzzle picture.
#include "puzzle_making/picture_load.h"

#include <jerror.h>  // after jpeglib.h: the message codes
#include <jpeglib.h>
#include <png.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "media/game_error.h"
#include "puzzle_making/dmath.h"
#include "puzzle_making/exif.h"
#include "puzzle_making/jigsaw.h"
#include "puzzle_making/picture_file.h"

namespace tamsor::puzzle_making {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw media::GameError("Cannot make a puzzle of \"" + path + "\": " + reason);
}

void CheckSize(const std::string& path, long long w, long long h) {
  std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
  if (w < kMinPictureW || h < kMinPictureH)
    Fail(path, "the picture is " + size + ", too small; a puzzle needs at least " +
                   std::to_string(kMinPictureW) + " x " + std::to_string(kMinPictureH));
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
    Fail(path, "the picture is " + size + ", too large; at most " +
                   std::to_string(kMaxPictureSide) + " pixels a side and 100 megapixels");
}

// Scales a picture so it just covers 600 x 450 and keeps the middle, after turning it the way
// up its EXIF Orientation (1 to 8) says. Shrinking averages the area each output pixel covers
// and takes rows as they are decoded, each stored pixel going straight to where it lands in the
// turned picture; enlarging (a picture narrower than 600 or lower than 450) keeps the turned
// pixels, at most 600 x 20000 of them, and interpolates between them.
class CoverScaler {
 public:
  // `w` x `h` is the picture as stored; turned a quarter (orientations 5 to 8) it is h x w.
  CoverScaler(int w, int h, int orientation = 1)
      : sw_(w), sh_(h), orientation_(orientation < 1 || orientation > 8 ? 1 : orientation) {
    const bool quarter = orientation_ >= 5;
    w_ = quarter ? h : w;
    h_ = quarter ? w : h;
    scale_ = std::max(static_cast<double>(kPictureW) / w_, static_cast<double>(kPictureH) / h_);
    x0_ = (w_ - kPictureW / scale_) * 0.5;
    y0_ = (h_ - kPictureH / scale_) * 0.5;
    if (scale_ <= 1.0) {
      acc_.assign(static_cast<std::size_t>(kPictureW) * kPictureH * 3, 0.0);
      weight_.assign(static_cast<std::size_t>(kPictureW) * kPictureH, 0.0);
      cols_.resize(static_cast<std::size_t>(w_));
      for (int x = 0; x < w_; ++x) cols_[x] = Spans(x, x0_, kPictureW);
      rows_.resize(static_cast<std::size_t>(h_));
      for (int y = 0; y < h_; ++y) rows_[y] = Spans(y, y0_, kPictureH);
    } else {
      whole_.resize(static_cast<std::size_t>(w_) * h_ * 3);
    }
  }

  // Row `y` of the stored picture, 8-bit RGB.
  void AddRow(int y, const std::uint8_t* rgb) {
    for (int x = 0; x < sw_; ++x) {
      int tx, ty;
      Turn(x, y, tx, ty);
      const std::uint8_t* p = rgb + static_cast<std::size_t>(x) * 3;
      if (scale_ > 1.0) {
        std::memcpy(&whole_[(static_cast<std::size_t>(ty) * w_ + tx) * 3], p, 3);
        continue;
      }
      const Span& r = rows_[ty];
      const Span& c = cols_[tx];
      for (int k = 0; k < 2; ++k) {
        if (r.w[k] <= 0.0) continue;
        const std::size_t line = static_cast<std::size_t>(r.at[k]) * kPictureW;
        for (int j = 0; j < 2; ++j) {
          const double a = c.w[j] * r.w[k];
          if (a <= 0.0) continue;
          const std::size_t i = line + static_cast<std::size_t>(c.at[j]);
          acc_[i * 3] += a * p[0];
          acc_[i * 3 + 1] += a * p[1];
          acc_[i * 3 + 2] += a * p[2];
          weight_[i] += a;
        }
      }
    }
  }

  Canvas Finish() const {
    Canvas c(kPictureW, kPictureH);
    for (int y = 0; y < kPictureH; ++y)
      for (int x = 0; x < kPictureW; ++x) {
        if (scale_ <= 1.0) {
          std::size_t i = static_cast<std::size_t>(y) * kPictureW + x;
          double k = weight_[i] > 0.0 ? 1.0 / weight_[i] : 0.0;
          c.Set(x, y, Pack({acc_[i * 3] * k, acc_[i * 3 + 1] * k, acc_[i * 3 + 2] * k}));
        } else {
          c.Set(x, y, Pack(Sample(x0_ + (x + 0.5) / scale_ - 0.5, y0_ + (y + 0.5) / scale_ - 0.5)));
        }
      }
    return c;
  }

 private:
  // The output pixels (at most two along an axis) that source pixel `s` falls on, and how much.
  struct Span {
    int at[2] = {0, 0};
    double w[2] = {0.0, 0.0};
  };
  Span Spans(int s, double origin, int limit) const {
    Span out;
    double a = (s - origin) * scale_, b = (s + 1 - origin) * scale_;
    int first = static_cast<int>(std::floor(a));
    for (int k = 0; k < 2; ++k) {
      int o = first + k;
      double lo = std::max(a, static_cast<double>(o)), hi = std::min(b, o + 1.0);
      if (hi > lo && o >= 0 && o < limit) {
        out.at[k] = o;
        out.w[k] = hi - lo;
      }
    }
    return out;
  }
  Color Px(int x, int y) const {
    x = Clampi(x, 0, w_ - 1);
    y = Clampi(y, 0, h_ - 1);
    const std::uint8_t* p = &whole_[(static_cast<std::size_t>(y) * w_ + x) * 3];
    return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
  }
  Color Sample(double x, double y) const {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    double fx = x - ix, fy = y - iy;
    return Mix(Mix(Px(ix, iy), Px(ix + 1, iy), fx), Mix(Px(ix, iy + 1), Px(ix + 1, iy + 1), fx),
               fy);
  }

  // Where stored pixel (x, y) lands in the turned picture. The stored rows run, per
  // orientation: 1 as shown, 2 mirrored, 3 upside down, 4 flipped top to bottom, 5 down the
  // left side from the top, 6 down the right side from the top (a phone held upright),
  // 7 up the right side, 8 up the left side.
  void Turn(int x, int y, int& tx, int& ty) const {
    switch (orientation_) {
      case 2:
        tx = sw_ - 1 - x;
        ty = y;
        break;
      case 3:
        tx = sw_ - 1 - x;
        ty = sh_ - 1 - y;
        break;
      case 4:
        tx = x;
        ty = sh_ - 1 - y;
        break;
      case 5:
        tx = y;
        ty = x;
        break;
      case 6:
        tx = sh_ - 1 - y;
        ty = x;
        break;
      case 7:
        tx = sh_ - 1 - y;
        ty = sw_ - 1 - x;
        break;
      case 8:
        tx = y;
        ty = sw_ - 1 - x;
        break;
      default:
        tx = x;
        ty = y;
        break;
    }
  }

  int sw_, sh_, orientation_;
  int w_ = 0, h_ = 0;
  double scale_, x0_, y0_;
  std::vector<double> acc_, weight_;
  std::vector<Span> cols_, rows_;
  std::vector<std::uint8_t> whole_;
};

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

// Lays one RGBA row over the board's night blue, as RGB.
void FlattenRow(const std::uint8_t* rgba, std::uint8_t* rgb, png_uint_32 w) {
  const unsigned bg[3] = {0x10, 0x1c, 0x44};
  for (png_uint_32 x = 0; x < w; ++x) {
    unsigned a = rgba[x * 4 + 3];
    for (int c = 0; c < 3; ++c)
      rgb[x * 3 + c] =
          static_cast<std::uint8_t>((rgba[x * 4 + c] * a + bg[c] * (255 - a) + 127) / 255);
  }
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
  // Let the decoder shrink big pictures by 2, 4 or 8 on the way, keeping at least twice the
  // pixels the puzzle needs.
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1;
  for (unsigned d = 8; d > 1; d /= 2)
    if (cinfo.image_width / d >= 2u * (quarter ? kPictureH : kPictureW) &&
        cinfo.image_height / d >= 2u * (quarter ? kPictureW : kPictureH)) {
      cinfo.scale_denom = d;
      break;
    }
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

Canvas LoadPuzzlePicture(const std::string& path) {
  std::string why;
  File f = OpenPlainFile(path, why);
  if (!f) Fail(path, why);
  // Enough for a PNG's signature and its header chunk, which must come first.
  unsigned char head[33] = {};
  static_assert(sizeof head >= kKindHeadSize);
  std::size_t got = std::fread(head, 1, sizeof head, f.get());
  if (std::ferror(f.get())) Fail(path, std::strerror(errno));
  const PictureKind kind = KindOfHead(head, got);
  if (kind == PictureKind::kPng) {
    if (got == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0) {
      auto be32 = [&](int at) {
        return static_cast<long long>(head[at]) << 24 | head[at + 1] << 16 | head[at + 2] << 8 |
               head[at + 3];
      };
      CheckSize(path, be32(16), be32(20));
    }
    if (std::fseek(f.get(), 8, SEEK_SET) != 0) Fail(path, std::strerror(errno));
    return LoadPng(f.get(), path);
  }
  if (kind == PictureKind::kJpeg) {
    std::rewind(f.get());
    return LoadJpeg(f.get(), path);
  }
  if (kind != PictureKind::kNone)
    Fail(path, std::string("not a PNG or JPEG picture (it is a ") + KindName(kind) +
                   " picture; save it as PNG or JPEG to make a puzzle of it)");
  Fail(path, "not a PNG or JPEG picture");
}

}  // namespace tamsor::puzzle_making
