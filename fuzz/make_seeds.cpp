// make_seeds.cpp: tamsor-fuzz-seeds: writes the fuzzers' seed corpus, and a small stand-in
// data set for the script target.
//
//   tamsor-fuzz-seeds corpus DIR   DIR/dxg, DIR/dxg_png and DIR/script (fuzz/corpus in git)
//   tamsor-fuzz-seeds data DIR     DIR/data/*.dxg: every list with the items and pattern counts
//                                  the game draws, each picture a few pixels, so a simulated
//                                  frame costs little and a fuzz run stays quick
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/dxg.h"
#include "media/game_error.h"

namespace {

namespace fs = std::filesystem;
using tamsor::media::EncodeDxg;
using tamsor::media::ImageItem;
using Bytes = std::vector<std::uint8_t>;

// The colours are a fixed mix of seed and index, so the same call yields the same picture on each
// run and different seeds give different ones. Unsigned wrap-around is intended; the mask then
// clears the top byte, since a pixel above 0xFFFFFF counts as a finding in the fuzzers' checks. A
// pattern size of 0 by 0 is the default.
ImageItem Item(int w, int h, std::uint32_t seed, int pw = 0, int ph = 0) {
  ImageItem item;
  item.width = w;
  item.height = h;
  item.patternWidth = pw;
  item.patternHeight = ph;
  item.pixels.resize(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < item.pixels.size(); ++i)
    item.pixels[i] = (seed * 2654435761u + static_cast<std::uint32_t>(i) * 40503u) & 0xFFFFFFu;
  return item;
}

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state and turns the write into a no-op, so this
  // one test reports both.
  if (!out) throw tamsor::media::GameError("cannot write " + path.string());
}

void WriteText(const fs::path& path, const std::string& text) {
  Write(path, Bytes(text.begin(), text.end()));
}

// Overwrites four bytes in place, lowest byte first: 4097 (0x1001) becomes 01 10 00 00. Nothing
// checks the range, so at + 4 must not pass the end of the buffer.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// ---- PNGs of every kind libpng reads, not only the 8-bit RGB the lists hold ----

struct PngSink {
  Bytes bytes;
};

// libpng hands over its output in pieces of varying length, so each call appends. The io pointer
// is the sink registered through png_set_write_fn.
void SinkWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + length);
}

// Does nothing because the sink holds no buffer of its own. It still has to be passed: given null,
// libpng may fall back to its stdio flush and treat the sink as a FILE.
void SinkFlush(png_structp) {}

// A w x h PNG of the given colour type, bit depth and interlacing, filled with a pattern.
Bytes Png(int w, int h, int colourType, int depth, bool interlaced) {
  PngSink sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler installed, libpng reports an error by jumping back here with a non-zero
  // result. The structs are freed before the exception leaves.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw tamsor::media::GameError("cannot encode a seed PNG");
  }
  png_set_write_fn(png, &sink, SinkWrite, SinkFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth,
               colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // An indexed PNG needs its palette written ahead of the pixel data. Four entries cover all the
  // values a 2-bit sample can take, so this fill suits palette pictures of depth 2 or less.
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    png_set_PLTE(png, info, palette, 4);
  }
  png_write_info(png, info);
  // Grey and palette pictures keep one sample per pixel.
  int channels = 1;
  if (colourType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  // Samples are packed, so the bit count is rounded up to whole bytes: 8 palette pixels of 2 bits
  // take (16 + 7) / 8 = 2 bytes, and 4 RGB pixels of 16 bits take (192 + 7) / 8 = 24.
  const std::size_t rowBytes = (static_cast<std::size_t>(w) * channels * depth + 7) / 8;
  // Sized in full before the loop takes addresses into it; growing it later could leave the row
  // pointers dangling.
  std::vector<Bytes> rows(static_cast<std::size_t>(h), Bytes(rowBytes));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < h; ++y) {
    // Any byte is a valid sample, palette indices included (2-bit samples, 4 colours).
    for (std::size_t i = 0; i < rowBytes; ++i)
      rows[y][i] = static_cast<std::uint8_t>(i * 37 + y * 11);
    pointers.push_back(rows[y].data());
  }
  // Takes the whole picture at once because libpng walks the rows again for each Adam7 pass when
  // the picture is interlaced.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return sink.bytes;
}

// The control byte goes last, where the dxg_png target takes it off; the PNG in front of it stays
// unchanged.
Bytes WithControl(Bytes png, std::uint8_t control) {
  png.push_back(control);
  return png;
}

// ---- the corpus ----

void WriteDxgSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  const Bytes one = EncodeDxg({Item(3, 2, 1)});
  Write(dir / "one_item.dxg", one);
  // Two patterns and one gap fill each direction exactly: 3 + 1 + 3 = 7 across and 2 + 1 + 2 = 5
  // down.
  ImageItem sheet = Item(7, 5, 2, 3, 2);
  sheet.skipWidth = 1;
  sheet.skipHeight = 1;
  sheet.transparent = true;
  sheet.transparentColor = 0xFF00FF;
  Write(dir / "patterns.dxg", EncodeDxg({sheet, Item(4, 4, 3), Item(12, 9, 4, 1, 1)}));
  Write(dir / "empty_list.dxg", EncodeDxg({}));

  // The one-item file broken in one place each. Its item starts at byte 12: four settings,
  // the key flag (28), the key colour (29), width (33), height (37), PNG length (41), PNG (45).
  Bytes b = one;
  // The PNG is the last thing in the file, so the cut falls inside its closing 12-byte IEND chunk
  // while the length at byte 41 still counts the lost bytes.
  b.resize(b.size() - 5);
  Write(dir / "truncated.dxg", b);
  b = one;
  b[0] = 'X';
  Write(dir / "bad_magic.dxg", b);
  b = one;
  Put32(b, 4, 2);
  Write(dir / "bad_version.dxg", b);
  b = one;
  // The count now claims 4097 items, with the data of one behind it.
  Put32(b, 8, 4097);
  Write(dir / "huge_count.dxg", b);
  b = one;
  // The largest positive signed 32-bit value, so a reader that adds it to an offset in 32 bits
  // would overflow.
  Put32(b, 41, 0x7FFFFFFF);
  Write(dir / "png_beyond_end.dxg", b);
  b = one;
  b.push_back(0);
  Write(dir / "trailing_byte.dxg", b);
  b = one;
  b[28] = 2;
  Write(dir / "key_flag_2.dxg", b);
  b = one;
  // The pattern width reads as -1 when taken as a signed number.
  Put32(b, 12, 0xFFFFFFFF);
  Write(dir / "negative_pattern.dxg", b);
  b = one;
  // The item now says 4 pixels wide while its PNG's own header still says 3.
  Put32(b, 33, 4);
  Write(dir / "size_mismatch.dxg", b);
  b = one;
  // Claims 8192 x 8192 = 67,108,864 pixels over a 3 x 2 PNG; at four bytes a pixel, a buffer sized
  // from the item alone would take 256 MiB.
  Put32(b, 33, 8192);
  Put32(b, 37, 8192);
  Write(dir / "huge_picture.dxg", b);
  b = one;
  // Byte 46 is the P of the PNG signature, so the signature fails while all the item's fields stay
  // valid.
  b[45 + 1] = 'Q';
  Write(dir / "not_png.dxg", b);
}

void WritePngSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  Write(dir / "rgb_3x2", WithControl(Png(3, 2, PNG_COLOR_TYPE_RGB, 8, false), 0));
  // These bits decode to colour key on, pattern width half (8), gap 1 and pattern height half (8).
  Write(dir / "rgb_16x16_keyed_patterns",
        WithControl(Png(16, 16, PNG_COLOR_TYPE_RGB, 8, false), 0x04 | 0x10 | 0x20 | 0x80));
  Write(dir / "rgb_1x1", WithControl(Png(1, 1, PNG_COLOR_TYPE_RGB, 8, false), 0x08));
  // 0x18 selects the whole width, 40, as the pattern width, and 0x60 selects the gap of 7.
  Write(dir / "rgb_40x3_gap", WithControl(Png(40, 3, PNG_COLOR_TYPE_RGB, 8, false), 0x18 | 0x60));
  // Control 1 makes the item 6 x 3 and control 2 on the next line makes it 5 x 2, so both disagree
  // with their 5 x 3 picture.
  Write(dir / "rgb_5x3_wider_item", WithControl(Png(5, 3, PNG_COLOR_TYPE_RGB, 8, false), 1));
  Write(dir / "rgb_5x3_shorter_item", WithControl(Png(5, 3, PNG_COLOR_TYPE_RGB, 8, false), 2));
  Write(dir / "rgb_interlaced", WithControl(Png(9, 7, PNG_COLOR_TYPE_RGB, 8, true), 0));
  Write(dir / "rgb_16bit", WithControl(Png(4, 4, PNG_COLOR_TYPE_RGB, 16, false), 0));
  Write(dir / "rgba", WithControl(Png(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, false), 0));
  Write(dir / "grey", WithControl(Png(6, 6, PNG_COLOR_TYPE_GRAY, 8, false), 0));
  Write(dir / "grey_alpha", WithControl(Png(6, 6, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false), 0));
  Write(dir / "palette", WithControl(Png(8, 2, PNG_COLOR_TYPE_PALETTE, 2, false), 0));
}

void WriteScriptSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  // 270 frames outlast the intro's 255, and the cursor waits outside the window so that it rests
  // on nothing when the menu appears.
  const std::string intro = "move -10 -10\nframes 270\n";
  WriteText(dir / "intro.txt", "# the intro, then the menu\n" + intro + "frames 5\n");
  WriteText(dir / "about_and_back.txt",
            intro +
                "move 300 560\npress\nframes 3\nrelease\nframes 25\nmove 60 550\nframes 2\n"
                "press\nframes 2\nrelease\nframes 25\n");
  WriteText(dir / "exit.txt", intro + "move 150 550\npress\nframes 30\n");
  // The script target passes over a script of more than 800 frames; this one adds up to 420, so
  // additions to it have room but not without limit.
  WriteText(dir / "game.txt",
            "seed 42\n" + intro +
                "move 200 150\npress\nframes 1\nrelease\nmove 500 550\npress\nframes 2\nrelease\n"
                "frames 25\nmove 700 80\npress\nframes 1\nmove 400 300\nframes 1\nrelease\n"
                "frames 1\nmove 740 155\npress\nframes 2\nmove 55 70\nframes 2\nrelease\nframes 2\n"
                "key down on\nframes 30\nkey down off\nfocus off\nkey up on\nframes 3\nfocus on\n"
                "frames 3\nkey up off\nmove 80 20\npress\nframes 1\nrelease\nframes 6\n"
                "move 700 230\npress\nframes 1\nmove 100 -40\nframes 1\nrelease\nframes 2\n"
                "move 650 50\npress\nframes 1\nmove 650 400\nframes 3\nrelease\nmove 700 20\n"
                "press\nframes 40\nrelease\nmove 110 20\npress\nframes 14\nrelease\n"
                "move 700 80\npress\nrelease\npress\nframes 2\nrelease\nframes 1\n"
                "pieces\nparticles\nmove 50 20\npress\nframes 2\nrelease\nframes 3\n");
  // A valid line comes first, so the simulator runs two frames before it meets the move with a
  // missing coordinate.
  WriteText(dir / "errors.txt", "frames 2\nmove 1\n");
  WriteText(dir / "bad_words.txt", "key left on\nseed -1\nframes x\nwarp 3 4\n");
  // The seed is the largest unsigned 64-bit value; the other lines try large and signed
  // coordinates, zero frames, blank lines and tabs.
  WriteText(dir / "limits.txt",
            "seed 18446744073709551615\nmove -1000000000 1000000000\nmove +5 -0\nframes 0\n"
            "focus off\nframes 1\n  # only a comment\n\n\tframes\t1\n");
}

// ---- the stand-in data ----

void WriteStandInData(const fs::path& dir) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  std::vector<ImageItem> layout;
  // Items are looked up by position, so the list must reach index 30 and the special ones are
  // replaced in place rather than appended.
  for (int i = 0; i <= 30; ++i) layout.push_back(Item(2, 2, static_cast<std::uint32_t>(i)));
  layout[27] = Item(6, 1, 27, 1, 1);  // six toolbar captions
  layout[29] = Item(1, 2, 29, 1, 1);  // two intro captions
  layout[10].transparent = true;
  tamsor::media::WriteDxgFile((data / "layout.dxg").string(), layout);
  for (int p = 0; p < 2; ++p) {
    std::vector<ImageItem> puzzle;
    // 108 pieces of 9 x 9, keyed like the real ones: a tray piece is drawn turned at 90 x 90
    // whatever its pattern size, and a small sheet loads in a fraction of the time.
    ImageItem pieces = Item(108, 81, 100 + p, 9, 9);
    pieces.transparent = true;
    puzzle.push_back(pieces);
    // The seeds run from 110 to 141 without a repeat across the two puzzles, so no two of these
    // pictures share one.
    for (int i = 1; i <= 4; ++i) puzzle.push_back(Item(2, 2, 100 + 10 * i + p));
    tamsor::media::WriteDxgFile((data / ("puzzle" + std::to_string(p) + ".dxg")).string(), puzzle);
  }
  tamsor::media::WriteDxgFile((data / "Particles.dxg").string(),
                              {Item(2, 2, 200), Item(2, 2, 201), Item(2, 2, 202)});
}

}  // namespace

// Exit status 2 means wrong usage and 1 a failure while writing. Files written before a failure
// stay where they are.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tamsor-fuzz-seeds corpus|data DIR\n");
    return 2;
  }
  const std::string what = argv[1];
  const fs::path dir = argv[2];
  try {
    if (what == "corpus") {
      WriteDxgSeeds(dir / "dxg");
      WritePngSeeds(dir / "dxg_png");
      WriteScriptSeeds(dir / "script");
    } else if (what == "data") {
      WriteStandInData(dir);
    } else {
      std::fprintf(stderr, "usage: tamsor-fuzz-seeds corpus|data DIR\n");
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamsor-fuzz-seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
