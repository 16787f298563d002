// puzzle_making_test.cpp: a puzzle made of a picture: the jigsaw cut covers the picture
// exactly, and a player's picture file is read, scaled and made into a puzzle list, or refused
// with the file's name and the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs FILE

#include "fifo_watch.h"
#include "media/dxg.h"
#include "media/game_error.h"
#include "media/image.h"
#include "media/png_file.h"
#include "puzzle_making/caption.h"
#include "puzzle_making/exif.h"
#include "puzzle_making/jigsaw.h"
#include "puzzle_making/picture_load.h"
#include "puzzle_making/puzzle.h"
#include "puzzle_making/text.h"

namespace {

using tamsor::media::ImageItem;
using tamsor::media::ImageList;
using tamsor::puzzle_making::Canvas;
using tamsor::puzzle_making::kCell;
using tamsor::puzzle_making::kCols;
using tamsor::puzzle_making::kKey;
using tamsor::puzzle_making::kMargin;
using tamsor::puzzle_making::kPictureH;
using tamsor::puzzle_making::kPictureW;
using tamsor::puzzle_making::kPieceSize;
using tamsor::puzzle_making::kRows;

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A picture whose every pixel names its own place, so a piece pixel shows where it came from.
Canvas PlaceCodedPicture() {
  Canvas c(kPictureW, kPictureH);
  for (int y = 0; y < kPictureH; ++y)
    for (int x = 0; x < kPictureW; ++x)
      c.Set(x, y, static_cast<std::uint32_t>(x) << 9 | static_cast<std::uint32_t>(y));
  return c;
}

std::uint32_t PatternPixel(const ImageItem& it, int p, int u, int v) {
  int cols = it.width / it.PatternWidth();
  int x = (p % cols) * it.PatternWidth() + u, y = (p / cols) * it.PatternHeight() + v;
  return it.pixels[static_cast<std::size_t>(y) * it.width + x];
}

class PuzzleCut : public ::testing::TestWithParam<std::uint64_t> {};

// Placed at their board places, the 108 outlines cover every picture pixel exactly once; away
// from the outlines a piece shows the picture untouched; every inner edge has one tab that
// reaches across it; nothing reaches past the picture's border.
TEST_P(PuzzleCut, PiecesCoverThePictureExactlyOnce) {
  const Canvas picture = PlaceCodedPicture();
  const ImageItem sheet =
      tamsor::puzzle_making::CutPieces(picture, tamsor::puzzle_making::JigsawCut(GetParam()));
  ASSERT_EQ(sheet.width, kCols * kPieceSize);
  ASSERT_EQ(sheet.height, kRows * kPieceSize);
  ASSERT_TRUE(sheet.transparent);
  ASSERT_EQ(sheet.transparentColor, kKey);

  std::vector<int> cover(static_cast<std::size_t>(kPictureW) * kPictureH, 0);
  // Pixels each piece holds inside each neighbour's cell: [piece][0 right, 1 down, 2 left, 3 up].
  std::vector<std::array<int, 4>> reach(static_cast<std::size_t>(kCols) * kRows, {0, 0, 0, 0});
  int interior = 0;
  for (int p = 0; p < kCols * kRows; ++p) {
    const int col = p % kCols, row = p / kCols;
    auto solid = [&](int u, int v) {
      return u >= 0 && v >= 0 && u < kPieceSize && v < kPieceSize &&
             PatternPixel(sheet, p, u, v) != kKey;
    };
    for (int v = 0; v < kPieceSize; ++v)
      for (int u = 0; u < kPieceSize; ++u) {
        if (!solid(u, v)) continue;
        const int x = col * kCell - kMargin + u, y = row * kCell - kMargin + v;
        ASSERT_TRUE(x >= 0 && y >= 0 && x < kPictureW && y < kPictureH)
            << "piece " << p << " reaches outside the picture at " << x << "," << y;
        ++cover[static_cast<std::size_t>(y) * kPictureW + x];
        if (x >= (col + 1) * kCell) ++reach[p][0];
        if (y >= (row + 1) * kCell) ++reach[p][1];
        if (x < col * kCell) ++reach[p][2];
        if (y < row * kCell) ++reach[p][3];
        bool deep = true;
        for (int dv = -3; dv <= 3 && deep; ++dv)
          for (int du = -3; du <= 3 && deep; ++du) deep = solid(u + du, v + dv);
        if (deep) {
          ++interior;
          ASSERT_EQ(PatternPixel(sheet, p, u, v), picture.Get(x, y))
              << "piece " << p << " at " << u << "," << v;
        }
      }
  }
  for (int y = 0; y < kPictureH; ++y)
    for (int x = 0; x < kPictureW; ++x)
      ASSERT_EQ(cover[static_cast<std::size_t>(y) * kPictureW + x], 1)
          << "picture pixel " << x << "," << y;
  EXPECT_GT(interior, kPictureW * kPictureH / 2);

  // A tab is a real knob (over 150 pixels) and only one of the two neighbours has it.
  for (int p = 0; p < kCols * kRows; ++p) {
    const int col = p % kCols, row = p / kCols;
    if (col + 1 < kCols) {
      const int mine = reach[p][0], theirs = reach[p + 1][2];
      EXPECT_TRUE((mine > 150 && theirs == 0) || (theirs > 150 && mine == 0))
          << "edge right of piece " << p << ": " << mine << " / " << theirs;
    }
    if (row + 1 < kRows) {
      const int mine = reach[p][1], theirs = reach[p + kCols][3];
      EXPECT_TRUE((mine > 150 && theirs == 0) || (theirs > 150 && mine == 0))
          << "edge below piece " << p << ": " << mine << " / " << theirs;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPuzzles, PuzzleCut,
                         ::testing::Values(tamsor::puzzle_making::kCutSeed,
                                           tamsor::puzzle_making::kCutSeed + 1));

TEST(PuzzleFonts, MissingFontIsNamed) {
  try {
    tamsor::puzzle_making::Font font("/nonexistent/DejaVuSans.ttf");
    FAIL() << "no error";
  } catch (const tamsor::media::GameError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/DejaVuSans.ttf"), std::string::npos)
        << e.what();
  }
}

// ---- the caption ----

// Whether `s` is well-formed UTF-8: no character cut in half, no stray byte.
bool WellFormed(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A title too long for the caption is cut between whole characters, however many bytes they
// take, and ends in an ellipsis; every line fits.
TEST(PuzzleCaption, CutsATitleBetweenWholeCharacters) {
  const std::unique_ptr<tamsor::puzzle_making::Fonts> fonts = tamsor::puzzle_making::LoadFonts();
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string titles[] = {
      "Достопримечательности",                                  // one word, two bytes a letter
      "Достопримечательности старого Санкт-Петербурга у Невы",  // two lines, then cut
      "Ελληνικά νησιά το καλοκαίρι με φίλους και οικογένεια",
      "Wörterbücher, Übungen und Ärgernisse überall ringsum",
      Repeat("\xE2\x82\xAC", 30),      // euro signs, three bytes each
      Repeat("\xF0\x9F\x98\x80", 30),  // smiling faces, four bytes each
  };
  for (const std::string& title : titles) {
    SCOPED_TRACE(title);
    const tamsor::puzzle_making::CaptionLines set =
        tamsor::puzzle_making::SetCaption(fonts->bold, title);
    ASSERT_FALSE(set.lines.empty());
    std::string shown;
    for (const std::string& line : set.lines) {
      EXPECT_TRUE(WellFormed(line)) << "[" << line << "]";
      EXPECT_LE(fonts->bold.Measure(line, set.size), tamsor::puzzle_making::kCaptionW - 6) << line;
      shown += (shown.empty() ? "" : " ") + line;
    }
    ASSERT_GE(shown.size(), ellipsis.size());
    EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis) << shown;
    shown.resize(shown.size() - ellipsis.size());
    EXPECT_EQ(title.substr(0, shown.size()), shown);
  }
}

// A character of four bytes (an emoji) is drawn when the lettering has it and left out
// cleanly when it has not: never as question marks or a box.
TEST(PuzzleCaption, DrawsOrLeavesOutCharactersBeyondThreeBytes) {
  const std::unique_ptr<tamsor::puzzle_making::Fonts> fonts = tamsor::puzzle_making::LoadFonts();
  auto caption = [&](const std::string& title) {
    return tamsor::puzzle_making::PaintCaption(title, *fonts).Pixels();
  };
  // U+1F389 (a party popper): the lettering has no such glyph.
  EXPECT_TRUE(caption("Party \xF0\x9F\x8E\x89 Time") == caption("Party  Time"));
  EXPECT_TRUE(caption("\xF0\x9F\x8E\x89Garden") == caption("Garden"));
  // U+1F600 (a smiling face): it has.
  EXPECT_FALSE(caption("Smile \xF0\x9F\x98\x80") == caption("Smile "));
  EXPECT_FALSE(caption("Smile \xF0\x9F\x98\x80") == caption("Smile ????"));
}

// ---- tamsor-make-puzzle: a player's picture made into a puzzle ----

class MakePuzzle : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("tamsor_puzzle_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // A PNG whose colour is given per pixel.
  template <class F>
  std::string Png(const std::string& name, int w, int h, F color) const {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = color(x, y);
    tamsor::media::WritePngFile(Path(name), w, h, px);
    return Path(name);
  }

  std::string Jpeg(const std::string& name, int w, int h, std::uint32_t rgb) const {
    return JpegOf(name, w, h, [rgb](int, int) { return rgb; });
  }

  // A JPEG whose colour is given per pixel; progressive ones with every component at full
  // size (4:4:4).
  template <class F>
  std::string JpegOf(const std::string& name, int w, int h, F color,
                     bool progressive = false) const {
    std::FILE* f = std::fopen(Path(name).c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive) {
      for (int i = 0; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
      jpeg_simple_progression(&c);
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 3);
    while (c.next_scanline < c.image_height) {
      const int y = static_cast<int>(c.next_scanline);
      for (int x = 0; x < w; ++x) {
        const std::uint32_t rgb = color(x, y);
        const std::size_t i = static_cast<std::size_t>(x) * 3;
        row[i] = static_cast<JSAMPLE>(rgb >> 16);
        row[i + 1] = static_cast<JSAMPLE>(rgb >> 8);
        row[i + 2] = static_cast<JSAMPLE>(rgb);
      }
      JSAMPROW r = row.data();
      jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return Path(name);
  }

  std::string Bytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return Path(name);
  }

  std::string Fifo(const std::string& name) const {
    EXPECT_EQ(mkfifo(Path(name).c_str(), 0600), 0) << Path(name);
    return Path(name);
  }
  std::string Folder(const std::string& name) const {
    std::filesystem::create_directories(Path(name));
    return Path(name);
  }

  // Only the signature and a header chunk: the picture's claimed size is all there is.
  std::string PngHeaderOnly(const std::string& name, std::uint32_t w, std::uint32_t h) const {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (std::uint32_t v : {w, h})
      for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    for (std::uint8_t v : {8, 2, 0, 0, 0}) b.push_back(v);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < b.size(); ++i) {
      crc ^= b[i];
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(crc >> s));
    return Bytes(name, b);
  }

  std::filesystem::path dir_;
};

std::string ErrorOf(const std::string& path) {
  try {
    tamsor::puzzle_making::LoadPuzzlePicture(path);
  } catch (const tamsor::media::GameError& e) {
    return e.what();
  }
  return "";
}

// Every refusal names the file and says why; sizes are judged from the header alone.
TEST_F(MakePuzzle, RefusesWhatIsNoPicture) {
  auto flat = [](int, int) { return 0x336699u; };
  std::string good = Png("good.png", 200, 150, flat);
  std::vector<std::uint8_t> goodBytes = FileBytes(good);
  std::string goodJpeg = Jpeg("good.jpg", 320, 240, 0x808080);
  std::vector<std::uint8_t> jpegBytes = FileBytes(goodJpeg);
  struct Case {
    std::string path, reason;
  } cases[] = {
      {Path("missing.png"), "No such file"},
      {Bytes("text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}),
       "not a PNG or JPEG"},
      {Bytes("empty.jpg", {}), "not a PNG or JPEG"},
      {Bytes("anim.png", {'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0, 0x80, 0, 0}),
       "not a PNG or JPEG picture (it is a GIF picture; save it as PNG or JPEG"},
      {Png("narrow.png", 149, 100, flat), "too small"},
      {Png("low.png", 150, 99, flat), "too small"},
      {Png("wide.png", 20001, 100, flat), "too large"},
      {PngHeaderOnly("huge.png", 12000, 12000), "too large"},  // 144 megapixels
      {PngHeaderOnly("absurd.png", 0x7FFFFFFF, 0x7FFFFFFF), "too large"},
      {Bytes("cut.png", std::vector<std::uint8_t>(goodBytes.begin(), goodBytes.begin() + 60)),
       "broken PNG file (the file ends early, after 60 bytes)"},
      {Bytes("cut.jpg", std::vector<std::uint8_t>(
                            jpegBytes.begin(),
                            jpegBytes.begin() + static_cast<std::ptrdiff_t>(jpegBytes.size() / 2))),
       "broken JPEG"},
      // Only plain files are read, and a pipe is not waited on.
      {Fifo("pipe.png"), "a named pipe, not a picture file"},
      {Folder("folder.jpg"), "a folder, not a picture file"},
  };
  tamsor::testing::FifoWatch watch(Path("pipe.png"));
  for (const Case& c : cases) {
    std::string message = ErrorOf(c.path);
    EXPECT_NE(message.find(c.path), std::string::npos) << c.path << ": " << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.path << ": " << message;
  }
}

std::uint32_t Diff(std::uint32_t a, std::uint32_t b) {
  std::uint32_t d = 0;
  for (int s = 0; s <= 16; s += 8) {
    int x = static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255);
    d = std::max<std::uint32_t>(d, static_cast<std::uint32_t>(x < 0 ? -x : x));
  }
  return d;
}

// Shrunk, enlarged or cropped, the picture fills 600 x 450 from its middle.
TEST_F(MakePuzzle, ScalesAndCropsToTheBoard) {
  // Wider than 4:3: the sides are cut off. Red left half, blue right half.
  Canvas wide = tamsor::puzzle_making::LoadPuzzlePicture(
      Png("wide.png", 1600, 900, [](int x, int) { return x < 800 ? 0xFF0000u : 0x0000FFu; }));
  ASSERT_EQ(wide.Width(), 600);
  ASSERT_EQ(wide.Height(), 450);
  EXPECT_EQ(wide.Get(5, 200), 0xFF0000u);
  EXPECT_EQ(wide.Get(594, 200), 0x0000FFu);
  EXPECT_LE(Diff(wide.Get(299, 10), 0xFF0000u), 1u);
  EXPECT_LE(Diff(wide.Get(300, 10), 0x0000FFu), 1u);
  // Small and tall: enlarged, only the middle band (white) remains.
  Canvas tall = tamsor::puzzle_making::LoadPuzzlePicture(Png("tall.png", 160, 480, [](int, int y) {
    return y < 160 ? 0x00FF00u : (y < 320 ? 0xFFFFFFu : 0x000000u);
  }));
  EXPECT_EQ(tall.Get(0, 0), 0xFFFFFFu);
  EXPECT_EQ(tall.Get(599, 449), 0xFFFFFFu);
  // JPEG, big enough for the decoder to shrink it on the way.
  Canvas photo = tamsor::puzzle_making::LoadPuzzlePicture(Jpeg("photo.jpg", 2600, 1900, 0xC86432));
  EXPECT_LE(Diff(photo.Get(300, 225), 0xC86432u), 4u);
}

// A JPEG that only lacks its end marker, or has padding before it, decodes as any viewer
// shows it.
TEST_F(MakePuzzle, TakesAJpegWithoutItsEndMarkerOrWithPadding) {
  std::vector<std::uint8_t> bytes = FileBytes(Jpeg("whole.jpg", 320, 240, 0x3060C0));
  ASSERT_GE(bytes.size(), 2u);
  ASSERT_EQ(bytes[bytes.size() - 2], 0xFF);
  ASSERT_EQ(bytes[bytes.size() - 1], 0xD9);
  std::vector<std::uint8_t> unended(bytes.begin(), bytes.end() - 2);
  std::vector<std::uint8_t> padded = unended;
  padded.insert(padded.end(), {0, 0, 0, 0, 0xFF, 0xD9});
  for (const std::string& path : {Bytes("unended.jpg", unended), Bytes("padded.jpg", padded)}) {
    EXPECT_EQ(ErrorOf(path), "") << path;
    const Canvas c = tamsor::puzzle_making::LoadPuzzlePicture(path);
    EXPECT_LE(Diff(c.Get(300, 225), 0x3060C0u), 4u) << path;
  }
}

// ---- EXIF Orientation ----

// The payload of an APP1 marker: "Exif\0\0", a TIFF header and a first directory holding a
// camera make and then `orientation` (as a SHORT), in either byte order.
std::vector<std::uint8_t> ExifBlock(int orientation, bool bigEndian = false) {
  std::vector<std::uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](unsigned v) {
    if (bigEndian)
      b.insert(b.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    else
      b.insert(b.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
  };
  auto u32 = [&](std::uint32_t v) {
    if (bigEndian) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  b.insert(b.end(), {bigEndian ? std::uint8_t{'M'} : std::uint8_t{'I'},
                     bigEndian ? std::uint8_t{'M'} : std::uint8_t{'I'}});
  u16(42);
  u32(8);  // the first directory right after the header
  u16(2);
  u16(0x010F);  // Make, ASCII, 4 bytes kept in the entry
  u16(2);
  u32(4);
  b.insert(b.end(), {'C', 'a', 'm', 0});
  u16(0x0112);  // Orientation
  u16(3);
  u32(1);
  u16(static_cast<unsigned>(orientation));
  u16(0);
  u32(0);  // no next directory
  return b;
}

// A JPEG file's bytes with an APP1 marker holding `payload` right after its start marker.
std::vector<std::uint8_t> WithApp1(const std::vector<std::uint8_t>& jpeg,
                                   const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  const std::size_t len = payload.size() + 2;
  out.insert(out.end(),
             {0xFF, 0xE1, static_cast<std::uint8_t>(len >> 8), static_cast<std::uint8_t>(len)});
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// The reader on payloads of exactly their own size (so a read past one is a sanitizer report):
// every way a block can be short, odd or lying reads as upright.
TEST(ExifOrientation, ReadsTheTagAndTakesAnythingOddAsUpright) {
  using tamsor::puzzle_making::ExifOrientation;
  auto read = [](const std::vector<std::uint8_t>& b) {
    return ExifOrientation(b.data(), b.size());
  };
  for (int o = 1; o <= 8; ++o) {
    EXPECT_EQ(read(ExifBlock(o)), o);
    EXPECT_EQ(read(ExifBlock(o, true)), o);
  }
  const std::vector<std::uint8_t> good = ExifBlock(6), goodBe = ExifBlock(6, true);
  auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  // Offsets in the payload: TIFF header at 6, directory at 14, its entries at 16 and 28.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"only the name", {'E', 'x', 'i', 'f', 0, 0}},
      {"no Exif name", with(good, 0, {'X'})},
      {"unknown byte order", with(good, 6, {'I', 'M'})},
      {"no 42", with(good, 8, {43, 0})},
      {"directory past the end", with(good, 10, {0xF0, 0xFF, 0, 0})},
      {"directory past the end, big-endian", with(goodBe, 10, {0xFF, 0xFF, 0xFF, 0xF0})},
      {"directory inside the header", with(good, 10, {4, 0, 0, 0})},
      {"directory at the very end",
       with(good, 10, {static_cast<std::uint8_t>(good.size() - 6), 0, 0, 0})},
      {"cut in the orientation entry", std::vector<std::uint8_t>(good.begin(), good.begin() + 36)},
      {"cut before the directory", std::vector<std::uint8_t>(good.begin(), good.begin() + 15)},
      {"huge count, no orientation", with(with(good, 14, {0xFF, 0xFF}), 28, {0x13, 0x01})},
      {"huge count, big-endian", with(with(goodBe, 14, {0xFF, 0xFF}), 28, {0x01, 0x13})},
      {"orientation 0", with(good, 36, {0, 0})},
      {"orientation 9", with(good, 36, {9, 0})},
      {"orientation as a LONG", with(good, 30, {4, 0})},
      {"two orientations counted", with(good, 32, {2, 0, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.bytes), 1) << c.what;
}

// A photo is turned the way its EXIF Orientation says before it is scaled: stored with red,
// green, blue and white corners (top left, top right, bottom left, bottom right), each of the
// eight shows its corners where a viewer does. Both the enlarging and the shrinking road.
TEST_F(MakePuzzle, TurnsAPhotoTheWayItsExifSays) {
  constexpr std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
  struct Case {
    int orientation;
    std::uint32_t tl, tr, bl, br;  // as shown
  } cases[] = {
      {1, R, G, B, W}, {2, G, R, W, B}, {3, W, B, G, R}, {4, B, W, R, G},
      {5, R, B, G, W}, {6, B, R, W, G}, {7, W, G, B, R}, {8, G, W, R, B},
  };
  // Stored 4:3 (1 to 4) or 3:4 (5 to 8), so shown 4:3 and nothing is cropped.
  for (int big : {0, 1}) {
    const int l = big ? 1200 : 400, s = big ? 900 : 300;
    for (const Case& c : cases) {
      const bool quarter = c.orientation >= 5;
      const int w = quarter ? s : l, h = quarter ? l : s;
      const std::string name = "o" + std::to_string(c.orientation) + "_" + std::to_string(w);
      auto corners = [w, h](int x, int y) {
        const bool right = x >= w / 2, bottom = y >= h / 2;
        return bottom ? (right ? W : B) : (right ? G : R);
      };
      const std::vector<std::uint8_t> plain = FileBytes(JpegOf(name + ".jpg", w, h, corners));
      const std::string path = Bytes(name + "_exif.jpg", WithApp1(plain, ExifBlock(c.orientation)));
      const Canvas p = tamsor::puzzle_making::LoadPuzzlePicture(path);
      const std::uint32_t seen[4] = {p.Get(20, 20), p.Get(579, 20), p.Get(20, 429),
                                     p.Get(579, 429)};
      const std::uint32_t want[4] = {c.tl, c.tr, c.bl, c.br};
      for (int k = 0; k < 4; ++k)
        EXPECT_LE(Diff(seen[k], want[k]), 24u)
            << path << " corner " << k << ": 0x" << std::hex << seen[k] << " for 0x" << want[k];
    }
  }
  // Big-endian, as many cameras write it; and a block that is broken is read as upright.
  const std::vector<std::uint8_t> plain =
      FileBytes(JpegOf("o_plain.jpg", 300, 400, [](int x, int y) {
        return y >= 200 ? (x >= 150 ? W : B) : (x >= 150 ? G : R);
      }));
  std::vector<std::uint8_t> cut = ExifBlock(6);
  cut.resize(30);
  std::vector<std::uint8_t> farDirectory = ExifBlock(6);
  farDirectory[10] = 0xF0;
  farDirectory[11] = 0xFF;
  std::vector<std::uint8_t> hugeCount = ExifBlock(6);
  hugeCount[14] = hugeCount[15] = 0xFF;
  hugeCount[28] = 0x13;  // no orientation among the entries there are
  struct Seen {
    const char* what;
    std::vector<std::uint8_t> block;
    std::uint32_t tl;
  } seenCases[] = {
      {"big-endian 6", ExifBlock(6, true), B},
      {"cut short", cut, R},
      {"directory past the end", farDirectory, R},
      {"huge count", hugeCount, R},
  };
  for (const Seen& c : seenCases) {
    const std::string path = Bytes(std::string("o_") + c.what + ".jpg", WithApp1(plain, c.block));
    EXPECT_EQ(ErrorOf(path), "") << c.what;
    const Canvas p = tamsor::puzzle_making::LoadPuzzlePicture(path);
    // Upright a 3:4 picture is cropped to its middle rows: only the left colours show at the left.
    EXPECT_LE(Diff(p.Get(20, 20), c.tl), 24u) << c.what << ": 0x" << std::hex << p.Get(20, 20);
  }
}

// The size limits hold for the picture as shown: 120 x 200 stored and turned a quarter is
// 200 x 120, big enough; the puzzle made of a phone's portrait photo stands upright.
TEST_F(MakePuzzle, JudgesAndMakesATurnedPhotoAsShown) {
  const std::vector<std::uint8_t> small = FileBytes(
      JpegOf("small.jpg", 120, 200, [](int, int y) { return y < 100 ? 0xFF0000u : 0x0000FFu; }));
  EXPECT_NE(ErrorOf(Bytes("small_upright.jpg", small)).find("too small"), std::string::npos);
  EXPECT_EQ(ErrorOf(Bytes("small_turned.jpg", WithApp1(small, ExifBlock(6)))), "");

  // Stored as the phone's sensor saw it, 400 x 300 with the sky (blue) on the left; shown
  // 300 x 400 with the sky on top. The thumbnail of the made puzzle is cropped from the middle
  // of the shown picture: sky above, grass (green) below.
  const std::vector<std::uint8_t> photo = FileBytes(
      JpegOf("phone.jpg", 800, 600, [](int x, int) { return x < 400 ? 0x0000FFu : 0x00FF00u; }));
  const std::string in = Bytes("phone_exif.jpg", WithApp1(photo, ExifBlock(6)));
  const std::string out = Path("phone.dxg");
  tamsor::puzzle_making::MakePuzzleFile(in, "Portrait", out);
  ImageList list;
  tamsor::media::LoadImageList(list, out);
  const auto& thumb = list.Item(3);
  auto at = [&](int x, int y) {
    return thumb.pixels[static_cast<std::size_t>(y) * thumb.width + x];
  };
  EXPECT_LE(Diff(at(thumb.width / 2, thumb.height / 8), 0x0000FFu), 24u)
      << std::hex << at(thumb.width / 2, thumb.height / 8);
  EXPECT_LE(Diff(at(thumb.width / 2, thumb.height * 7 / 8), 0x00FF00u), 24u)
      << std::hex << at(thumb.width / 2, thumb.height * 7 / 8);
}

// The documented limit holds for the JPEG that needs the most memory: a progressive file
// keeps all its coefficients, 600 MB for 10000 x 10000 in full colour (4:4:4); libjpeg's cap
// follows the header. A header asking for far more (ten components) is refused before decoding.
TEST_F(MakePuzzle, DecodesAProgressiveJpegAtTheLimitAndRefusesAGreedyHeader) {
  const std::string big = JpegOf(
      "big.jpg", 10000, 10000, [](int x, int) { return x < 5000 ? 0xC04020u : 0x2040C0u; }, true);
  EXPECT_EQ(ErrorOf(big), "");
  const Canvas c = tamsor::puzzle_making::LoadPuzzlePicture(big);
  EXPECT_LE(Diff(c.Get(150, 225), 0xC04020u), 4u) << std::hex << c.Get(150, 225);
  EXPECT_LE(Diff(c.Get(450, 225), 0x2040C0u), 4u) << std::hex << c.Get(450, 225);
  std::filesystem::remove(big);

  // Ten components of 16 x 16, then the frame header claims 10000 x 10000.
  std::vector<std::uint8_t> bytes;
  {
    const std::string path = Path("ten.jpg");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cj;
    jpeg_error_mgr err;
    cj.err = jpeg_std_error(&err);
    jpeg_create_compress(&cj);
    jpeg_stdio_dest(&cj, f);
    cj.image_width = cj.image_height = 16;
    cj.input_components = 10;
    cj.in_color_space = JCS_UNKNOWN;
    jpeg_set_defaults(&cj);
    jpeg_simple_progression(&cj);  // one component a scan: more than four cannot share one
    jpeg_start_compress(&cj, TRUE);
    std::vector<JSAMPLE> row(16 * 10, 128);
    while (cj.next_scanline < cj.image_height) {
      JSAMPROW r = row.data();
      jpeg_write_scanlines(&cj, &r, 1);
    }
    jpeg_finish_compress(&cj);
    jpeg_destroy_compress(&cj);
    std::fclose(f);
    bytes = FileBytes(path);
  }
  std::size_t sof = 2;
  while (sof + 9 < bytes.size() && !(bytes[sof] == 0xFF && bytes[sof + 1] == 0xC2)) ++sof;
  ASSERT_LT(sof + 9, bytes.size());
  for (std::size_t at : {sof + 5, sof + 7}) {
    bytes[at] = 0x27;  // 10000
    bytes[at + 1] = 0x10;
  }
  const std::string greedy = Bytes("greedy.jpg", bytes);
  const std::string message = ErrorOf(greedy);
  EXPECT_NE(message.find("asks for more memory"), std::string::npos) << message;
}

// The command's whole road on a small picture, and an existing output left alone on failure.
TEST_F(MakePuzzle, WritesAPuzzleListAndKeepsOldOutputOnFailure) {
  std::string in = Png("garden.png", 320, 240, [](int x, int y) {
    return static_cast<std::uint32_t>(x * 255 / 320) << 16 |
           static_cast<std::uint32_t>(y * 255 / 240) << 8 | 0x40u;
  });
  std::string out = Path("garden.dxg");
  tamsor::puzzle_making::MakePuzzleFile(in, "My Garden", out);
  ImageList list;
  tamsor::media::LoadImageList(list, out);
  ASSERT_EQ(list.Count(), 5);
  EXPECT_GE(list.Item(0).PatternCount(), 108);
  EXPECT_EQ(list.Item(0).PatternWidth(), 90);
  EXPECT_EQ(list.Item(3).width, 246);
  EXPECT_TRUE(list.Item(4).transparent);

  const std::vector<std::uint8_t> before = FileBytes(out);
  EXPECT_THROW(tamsor::puzzle_making::MakePuzzleFile(Bytes("no.png", {'n', 'o'}), "Nothing", out),
               tamsor::media::GameError);
  EXPECT_THROW(tamsor::puzzle_making::MakePuzzleFile(in, "   ", out), tamsor::media::GameError);
  EXPECT_THROW(tamsor::puzzle_making::MakePuzzleFile(in, std::string(61, 'x'), out),
               tamsor::media::GameError);
  EXPECT_THROW(tamsor::puzzle_making::MakePuzzleFile(in, "\x01\t\x02 ", out),
               tamsor::media::GameError);  // nothing left once control characters go
  // A title far too long is named by its beginning, not echoed whole.
  try {
    tamsor::puzzle_making::MakePuzzleFile(in, std::string(10000, 'x'), out);
    ADD_FAILURE() << "a title of 10000 characters was taken";
  } catch (const tamsor::media::GameError& e) {
    EXPECT_LT(std::string(e.what()).size(), 200u) << e.what();
  }
  EXPECT_EQ(FileBytes(out), before);
}

}  // namespace
