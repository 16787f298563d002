// dxg_test.cpp: the image-list file: round trips, loading into a list, and broken files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "media/dxg.h"
#include "media/game_error.h"
#include "media/image.h"

namespace tamsor::media {
namespace {

namespace fs = std::filesystem;

// Builds a w by h test picture with repeatable pixels. The seed shifts the whole pattern and the
// index moves it on by 40503 per pixel; unsigned arithmetic wraps, and the mask keeps the low 24
// bits. With seed 1 the first pixel is 0x3779B1.
ImageItem MakeItem(int w, int h, std::uint32_t seed) {
  ImageItem item;
  item.width = w;
  item.height = h;
  item.pixels.resize(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < item.pixels.size(); ++i)
    item.pixels[i] = (seed * 2654435761u + static_cast<std::uint32_t>(i) * 40503u) & 0xFFFFFFu;
  return item;
}

// Two items with every setting away from its default.
std::vector<ImageItem> SampleItems() {
  // The 7 x 5 sheet holds 3 x 2 patterns with gaps of 1 exactly: 3 + 1 + 3 = 7 across and 2 + 1 +
  // 2 = 5 down. The broken-file cases rely on these sizes.
  ImageItem sheet = MakeItem(7, 5, 1);
  sheet.patternWidth = 3;
  sheet.patternHeight = 2;
  sheet.skipWidth = 1;
  sheet.skipHeight = 1;
  sheet.transparent = true;
  sheet.transparentColor = 0xFF00FF;
  // The second item changes only its size and pixels, so default settings go through the round
  // trip as well.
  ImageItem plain = MakeItem(4, 3, 2);
  return {sheet, plain};
}

// Offsets inside a file made from SampleItems(): the header is 12 bytes, then item 0.
constexpr std::size_t kItem0 = 12;
constexpr std::size_t kPatternWidth = kItem0 + 0;
constexpr std::size_t kSkipHeight = kItem0 + 12;
// The flag takes a single byte, so every later field of the item sits at an odd offset and has to
// be read and written bytewise.
constexpr std::size_t kKeyFlag = kItem0 + 16;
constexpr std::size_t kKeyColour = kItem0 + 17;
constexpr std::size_t kWidth = kItem0 + 21;
constexpr std::size_t kHeight = kItem0 + 25;
constexpr std::size_t kPngLength = kItem0 + 29;
// The PNG block starts at byte 45 of the file. Its length varies, so only item 0 has fixed
// offsets; item 1 starts wherever this block ends.
constexpr std::size_t kPng = kItem0 + 33;

// Overwrites four bytes in place, lowest byte first: the value 2 becomes 02 00 00 00. The vector
// must already reach at + 4, as nothing here grows it or checks the range.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The inverse of PutU32: it starts at the highest byte and shifts it up as the lower ones join.
// The same range rule applies.
std::uint32_t GetU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | bytes[at + i];
  return v;
}

// Compares what the file stores; the prepared flag is left out, and the load test checks it
// separately.
void ExpectSameItems(const std::vector<ImageItem>& a, const std::vector<ImageItem>& b) {
  // A failed ASSERT returns from this helper only, so the calling test carries on and must check
  // the size itself before indexing.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(a[i].width, b[i].width);
    EXPECT_EQ(a[i].height, b[i].height);
    EXPECT_EQ(a[i].patternWidth, b[i].patternWidth);
    EXPECT_EQ(a[i].patternHeight, b[i].patternHeight);
    EXPECT_EQ(a[i].skipWidth, b[i].skipWidth);
    EXPECT_EQ(a[i].skipHeight, b[i].skipHeight);
    EXPECT_EQ(a[i].transparent, b[i].transparent);
    EXPECT_EQ(a[i].transparentColor, b[i].transparentColor);
    EXPECT_EQ(a[i].pixels, b[i].pixels);
  }
}

// A scratch folder per test, removed afterwards.
class DxgFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test programs running side by side out of each other's
    // folders.
    dir_ = fs::temp_directory_path() /
           ("tamsor_dxg_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Passing an error code picks the overload that reports a failed removal instead of throwing
    // out of the teardown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir_;
};

TEST(DxgFormat, RoundTripKeepsEverySettingAndPixelAndIsDeterministic) {
  const std::vector<ImageItem> items = SampleItems();
  const std::vector<std::uint8_t> bytes = EncodeDxg(items);
  EXPECT_EQ(bytes, EncodeDxg(items));
  // Guards the fixed-offset reads below, which would otherwise run past the end of a short result.
  ASSERT_GE(bytes.size(), kPng + 8);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TDXG");
  EXPECT_EQ(GetU32(bytes, 4), 1u);
  EXPECT_EQ(GetU32(bytes, 8), 2u);
  ExpectSameItems(items, ParseDxg(bytes.data(), bytes.size(), "x.dxg"));

  // An empty list is a valid file too.
  const std::vector<std::uint8_t> empty = EncodeDxg({});
  EXPECT_EQ(empty.size(), 12u);
  EXPECT_TRUE(ParseDxg(empty.data(), empty.size(), "e.dxg").empty());
}

TEST(DxgFormat, PuzzleSheetRoundTrip) {
  ImageItem sheet = MakeItem(1080, 810, 7);
  sheet.patternWidth = 90;
  sheet.patternHeight = 90;
  sheet.transparent = true;
  const std::vector<std::uint8_t> bytes = EncodeDxg({sheet});
  const std::vector<ImageItem> back = ParseDxg(bytes.data(), bytes.size(), "p.dxg");
  ExpectSameItems({sheet}, back);
  ASSERT_EQ(back.size(), 1u);
  // 1080 / 90 gives 12 columns and 810 / 90 gives 9 rows, with no gaps: 12 * 9 = 108.
  EXPECT_EQ(back[0].PatternCount(), 108);
}

TEST(DxgFormat, EveryTruncationFailsNamingTheFile) {
  const std::vector<std::uint8_t> bytes = EncodeDxg(SampleItems());
  // Runs from the empty file up to one byte short of the whole, so cuts fall inside the header,
  // every item field and both PNG blocks.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    // A copy of exactly n bytes, so ASan sees any read past the cut.
    const std::vector<std::uint8_t> cut(bytes.begin(),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(n));
    try {
      ParseDxg(cut.data(), cut.size(), "cut.dxg");
      ADD_FAILURE() << "a file cut to " << n << " bytes was accepted";
    } catch (const GameError& e) {
      EXPECT_NE(std::string(e.what()).find("\"cut.dxg\""), std::string::npos) << e.what();
    }
  }
}

TEST(DxgFormat, BrokenFilesFailWithTheirReason) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> breakIt;
    const char* reason;  // a piece of the message
  };
  // Each case damages one thing in an otherwise good file, so the expected text shows which check
  // refused it. Values sit just past a limit where possible: pattern width 8 against a picture of
  // 7, or height 6 against a PNG of 5. A count of 3000 must pass the bound that stops 4097 and
  // fail for lack of bytes. The XOR edits change their byte whatever it held.
  const std::vector<Case> cases = {
      {"bad magic", [](auto& b) { b[0] = 'X'; }, "TDXG"},
      {"unknown version", [](auto& b) { PutU32(b, 4, 2); }, "version 2"},
      {"count above the bound", [](auto& b) { PutU32(b, 8, 4097); }, "4097 items"},
      {"huge count", [](auto& b) { PutU32(b, 8, 0xFFFFFFFF); }, "items"},
      {"more items than bytes", [](auto& b) { PutU32(b, 8, 3000); }, "ends"},
      {"negative pattern width", [](auto& b) { PutU32(b, kPatternWidth, 0xFFFFFFFF); },
       "negative pattern size"},
      {"negative gap", [](auto& b) { PutU32(b, kSkipHeight, 0x80000000); }, "negative"},
      {"pattern wider than picture", [](auto& b) { PutU32(b, kPatternWidth, 8); },
       "larger than its picture"},
      {"key flag 2", [](auto& b) { b[kKeyFlag] = 2; }, "transparency flag"},
      {"key colour top byte", [](auto& b) { PutU32(b, kKeyColour, 0x01FF00FF); }, "top byte"},
      {"zero width", [](auto& b) { PutU32(b, kWidth, 0); }, "picture size"},
      {"huge picture", [](auto& b) { PutU32(b, kWidth, 100000); }, "picture size"},
      {"PNG size differs from item size", [](auto& b) { PutU32(b, kHeight, 6); }, "the PNG is"},
      {"PNG block beyond the file", [](auto& b) { PutU32(b, kPngLength, 0x7FFFFFFF); },
       "beyond the end"},
      {"PNG block shorter than the PNG",
       [](auto& b) { PutU32(b, kPngLength, GetU32(b, kPngLength) - 20); }, "decoded"},
      {"corrupt PNG signature", [](auto& b) { b[kPng + 1] ^= 0xFF; }, "signature"},
      {"corrupt PNG data", [](auto& b) { b[kPng + 45] ^= 0x55; }, "decoded"},
      {"trailing garbage", [](auto& b) { b.push_back(0); }, "after the last item"},
  };
  const std::vector<std::uint8_t> good = EncodeDxg(SampleItems());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps one case's damage out of the next.
    std::vector<std::uint8_t> bytes = good;
    c.breakIt(bytes);
    try {
      ParseDxg(bytes.data(), bytes.size(), "broken.dxg");
      ADD_FAILURE() << "accepted";
    } catch (const GameError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("\"broken.dxg\""), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
}

TEST(DxgFormat, HugePictureInATinyBlockFailsBeforeItsPixelsAreAllocated) {
  // One item claiming 8192 x 8192 pixels from a 64-byte block: refused on the sizes alone.
  std::vector<std::uint8_t> bytes = {'T', 'D', 'X', 'G', 1, 0, 0, 0, 1, 0, 0, 0};
  // The 33 bytes are the item's fields before its PNG block. Zero filling leaves the pattern
  // settings and key flag at 0, and the block itself holds no PNG signature, so the expected
  // message also requires the size check to come before the signature check.
  bytes.resize(12 + 33 + 64, 0);
  // 8192 x 8192 is 67,108,864 pixels, or 256 MiB at four bytes each.
  PutU32(bytes, kWidth, 8192);
  PutU32(bytes, kHeight, 8192);
  PutU32(bytes, kPngLength, 64);
  try {
    ParseDxg(bytes.data(), bytes.size(), "big.dxg");
    ADD_FAILURE() << "accepted";
  } catch (const GameError& e) {
    EXPECT_NE(std::string(e.what()).find("too short for 8192 x 8192"), std::string::npos)
        << e.what();
  }
}

TEST_F(DxgFiles, LoadReplacesItemsAndFollowsTheListsPreparedState) {
  const std::string file = Path("list.dxg");
  WriteDxgFile(file, SampleItems());
  EXPECT_FALSE(fs::exists(file + ".tmp"));

  ImageList list;
  // Five old items against two in the file: a load that appended would leave seven and fail the
  // size comparison.
  list.Items().assign(5, MakeItem(2, 2, 9));
  LoadImageList(list, file);
  ExpectSameItems(SampleItems(), list.Items());
  for (const ImageItem& item : list.Items()) EXPECT_FALSE(item.prepared);

  // Once the list has been prepared, items from a later load must arrive prepared too, without
  // another call.
  list.Prepare(true);
  LoadImageList(list, file);
  ASSERT_EQ(list.Count(), 2);
  for (const ImageItem& item : list.Items()) EXPECT_TRUE(item.prepared);

  // Writing again over an existing file replaces it.
  WriteDxgFile(file, {MakeItem(3, 3, 4)});
  LoadImageList(list, file);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(DxgFiles, MissingFileGivesTheSystemMessageWithTheFullPath) {
  const fs::path old = fs::current_path();
  // The relative path below is resolved against the scratch folder, so the expected full path is
  // known.
  fs::current_path(dir_);
  ImageList list;
  list.Items().assign(3, MakeItem(2, 2, 9));
  std::string message;
  try {
    LoadImageList(list, "./data/missing.dxg");
  } catch (const GameError& e) {
    message = e.what();
  }
  // Restored before the checks, so that the teardown does not remove the folder the process is
  // standing in.
  fs::current_path(old);
  // The temporary folder may be reached through a symbolic link, so it is resolved first. Only the
  // folder is canonicalised, because canonical() needs a path that exists.
  const std::string full = (fs::canonical(dir_) / "data" / "missing.dxg").string();
  EXPECT_EQ(message, "Cannot open file \"" + full + "\". No such file or directory");
  // The list is left alone when the file cannot even be opened.
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(DxgFiles, UnreadableOrInvalidFilesNameTheFileAndLeaveTheListEmpty) {
  WriteBytes(Path("empty.dxg"), {});
  std::vector<std::uint8_t> bad = EncodeDxg(SampleItems());
  // The PNG signature and header chunk take 33 bytes and the next chunk's length and type 8 more,
  // so byte 45 lies past them, in that chunk's contents.
  bad[kPng + 45] ^= 0x55;
  WriteBytes(Path("bad.dxg"), bad);
  fs::create_directories(Path("folder.dxg"));
  for (const char* name : {"empty.dxg", "bad.dxg", "folder.dxg"}) {
    SCOPED_TRACE(name);
    ImageList list;
    list.Items().assign(3, MakeItem(2, 2, 9));
    try {
      LoadImageList(list, Path(name));
      ADD_FAILURE() << "accepted";
    } catch (const GameError& e) {
      EXPECT_NE(std::string(e.what()).find(Path(name)), std::string::npos) << e.what();
    }
    // Unlike a missing file, which leaves the old items in place, these failures must clear all
    // three.
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST(DxgFormat, WriterRefusesItemsItCouldNotReadBack) {
  ImageItem wrongSize = MakeItem(4, 4, 1);
  // Leaves 15 pixels for a 4 x 4 picture that needs 16.
  wrongSize.pixels.pop_back();
  ImageItem negativeGap = MakeItem(4, 4, 1);
  negativeGap.skipWidth = -1;
  for (const ImageItem& item : {wrongSize, negativeGap}) EXPECT_THROW(EncodeDxg({item}), GameError);
}

}  // namespace
}  // namespace tamsor::media
