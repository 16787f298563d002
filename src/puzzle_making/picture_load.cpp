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

// Scales a picture so it just covers 600 x 450 and keeps the middle. Shrinking averages the
// area each output pixel covers and takes rows as they are decoded; enlarging (a picture
// narrower than 600 or lower than 450) keeps the rows, at most 600 x 20000 of them, and
// interpolates between pixels.
class CoverScaler {
 public:
  CoverScaler(int w, int h) : w_(w), h_(h) {
    scale_ = std::max(static_cast<double>(kPictureW) / w, static_cast<double>(kPictureH) / h);
    x0_ = (w - kPictureW / scale_) * 0.5;
    y0_ = (h - kPictureH / scale_) * 0.5;
    if (scale_ <= 1.0) {
      acc_.assign(static_cast<std::size_t>(kPictureW) * kPictureH * 3, 0.0);
      weight_.assign(static_cast<std::size_t>(kPictureW) * kPictureH, 0.0);
      cols_.resize(static_cast<std::size_t>(w));
      for (int x = 0; x < w; ++x) cols_[x] = Spans(x, x0_, kPictureW);
    } else {
      whole_.resize(static_cast<std::size_t>(w) * h * 3);
    }
  }

  // One row of 8-bit RGB.
  void AddRow(int y, const std::uint8_t* rgb) {
    if (scale_ > 1.0) {
      std::memcpy(&whole_[static_cast<std::size_t>(y) * w_ * 3], rgb,
                  static_cast<std::size_t>(w_) * 3);
      return;
    }
    Span rows = Spans(y, y0_, kPictureH);
    for (int k = 0; k < 2; ++k) {
      if (rows.w[k] <= 0.0) continue;
      int oy = rows.at[k];
      double* acc = &acc_[static_cast<std::size_t>(oy) * kPictureW * 3];
      double* wt = &weight_[static_cast<std::size_t>(oy) * kPictureW];
      for (int x = 0; x < w_; ++x) {
        const Span& c = cols_[x];
        for (int j = 0; j < 2; ++j) {
          double a = c.w[j] * rows.w[k];
          if (a <= 0.0) continue;
          int ox = c.at[j];
          acc[ox * 3] += a * rgb[x * 3];
          acc[ox * 3 + 1] += a * rgb[x * 3 + 1];
          acc[ox * 3 + 2] += a * rgb[x * 3 + 2];
          wt[ox] += a;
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

  int w_, h_;
  double scale_, x0_, y0_;
  std::vector<double> acc_, weight_;
  std::vector<Span> cols_;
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

// Like ReadPng: libjpeg jumps back here on an error, so nothing with a destructor lives here.
// Returns 0 on success, 1 on a decoding error, 2 when the size is out of bounds (w, h set).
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
  // Progressive files keep all their coefficients while decoding; cap that memory.
  cinfo.mem->max_memory_to_use = 512L << 20;
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  *w = cinfo.image_width;
  *h = cinfo.image_height;
  if (*w < static_cast<unsigned>(kMinPictureW) || *h < static_cast<unsigned>(kMinPictureH) ||
      *w > static_cast<unsigned>(kMaxPictureSide) || *h > static_cast<unsigned>(kMaxPictureSide) ||
      static_cast<long long>(*w) * *h > kMaxPicturePixels) {
    jpeg_destroy_decompress(&cinfo);
    return 2;
  }
  // Print-ready CMYK files come as they are and are turned to RGB here; all else as RGB.
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // Let the decoder shrink big pictures by 2, 4 or 8 on the way, keeping at least twice the
  // pixels the puzzle needs.
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1;
  for (unsigned d = 8; d > 1; d /= 2)
    if (*w / d >= 2u * kPictureW && *h / d >= 2u * kPictureH) {
      cinfo.scale_denom = d;
      break;
    }
  jpeg_start_decompress(&cinfo);
  *scaler =
      new CoverScaler(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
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
