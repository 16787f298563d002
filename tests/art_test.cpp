// art_test.cpp: the generated image lists: the files hold the whole catalogue in the sizes the
// screens need, and generation repeats itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "art.h"
#include "media/dxg.h"
#include "media/image.h"

namespace {

namespace item = tamsor::item;
namespace place = tamsor::place;
using tamsor::Point;
using tamsor::media::ImageItem;
using tamsor::media::ImageList;

ImageList Load(const std::string& name) {
  ImageList list;
  tamsor::media::LoadImageList(list, "data/" + name);
  return list;
}

struct SizeRow {
  int item, width, height;
};

// The generated files hold the catalogue: item counts, the sizes the screens' places and hit
// areas call for, and pattern counts.
TEST(ArtFiles, HoldTheCatalogue) {
  ImageList layout = Load("layout.dxg");
  ASSERT_EQ(layout.Count(), item::kLayoutCount);
  const ImageItem& bg = layout.Item(item::kBackground);
  EXPECT_EQ(bg.width, 800);
  EXPECT_EQ(bg.height, 600);
  EXPECT_EQ(bg.PatternCount(), 1);
  if (bg.transparent) {
    for (std::uint32_t p : bg.pixels) ASSERT_NE(p, bg.transparentColor);
  }

  const SizeRow sizes[] = {
      {item::kUpArrow, 144, 38},        {item::kUpArrow + 1, 144, 38},
      {item::kUpArrow + 2, 144, 38},    {item::kDownArrow, 144, 38},
      {item::kDownArrow + 1, 144, 38},  {item::kDownArrow + 2, 144, 38},
      {item::kThumb, 16, 45},           {item::kThumb + 1, 16, 45},
      {item::kThumb + 2, 16, 45},       {item::kGameFrame, 800, 600},
      {item::kLowerStrip, 800, 80},     {item::kExitButtonLit, 157, 45},
      {item::kAboutButtonLit, 157, 45}, {item::kPlayButtonLit, 157, 45},
      {item::kShutterTile, 50, 50},     {item::kIntroPlate, 300, 52},
  };
  for (const SizeRow& row : sizes) {
    EXPECT_EQ(layout.Item(row.item).width, row.width) << "layout item " << row.item;
    EXPECT_EQ(layout.Item(row.item).height, row.height) << "layout item " << row.item;
  }
  EXPECT_GE(layout.Item(item::kToolCaptions).PatternCount(), place::kToolButtonCount);
  EXPECT_GE(layout.Item(item::kIntroCaptions).PatternCount(), 2);
  for (int keyed : {item::kGameFrame, item::kToolHighlight, item::kAidMarker, item::kOffMarker,
                    item::kSelectionFrame0, item::kSelectionFrame1, item::kBackButton,
                    item::kBackButtonLit, item::kCompletionCaption})
    EXPECT_TRUE(layout.Item(keyed).transparent) << keyed;
  // The selection frames are hollow where the thumbnails show.
  const ImageItem& frame0 = layout.Item(item::kSelectionFrame0);
  EXPECT_EQ(frame0.pixels[static_cast<std::size_t>(120) * frame0.width + 140],
            frame0.transparentColor);

  for (const char* name : {"puzzle0.dxg", "puzzle1.dxg"}) {
    SCOPED_TRACE(name);
    ImageList puzzle = Load(name);
    ASSERT_EQ(puzzle.Count(), item::kPuzzleCount);
    const ImageItem& pieces = puzzle.Item(item::kPieces);
    EXPECT_GE(pieces.PatternCount(), 108);
    EXPECT_EQ(pieces.PatternWidth(), 90);
    EXPECT_EQ(pieces.PatternHeight(), 90);
    EXPECT_TRUE(pieces.transparent);
    // The thumbnail fits the menu's hit area from its corner; the hint fits the board.
    EXPECT_EQ(puzzle.Item(item::kThumbnail).width, 246);
    EXPECT_EQ(puzzle.Item(item::kThumbnail).height, 184);
    EXPECT_EQ(puzzle.Item(item::kHint).width, 599);
    EXPECT_EQ(puzzle.Item(item::kHint).height, 448);
  }

  ImageList particles = Load("Particles.dxg");
  ASSERT_EQ(particles.Count(), item::kSparkCount);
  for (int i : {item::kWarmSpark, item::kCoolSpark}) {
    const ImageItem& s = particles.Item(i);
    // Made for adding: black at the corners, bright in the middle.
    EXPECT_EQ(s.pixels.front(), 0u);
    EXPECT_GT(s.pixels[static_cast<std::size_t>(s.height / 2) * s.width + s.width / 2] & 0xFF,
              0x80u);
  }
}

// The lit menu buttons and the tray's lit arrows are drawn over the bar and the frame: their
// corners must show exactly what is under them, or the button would jump when lit.
TEST(ArtFiles, LitButtonsLineUpWithTheirRestingLooks) {
  ImageList layout = Load("layout.dxg");
  const ImageItem& bar = layout.Item(item::kMenuBar);
  const Point litAt[3] = {place::kExitButton.lit, place::kAboutButton.lit, place::kPlayButton.lit};
  for (int k = 0; k < 3; ++k) {
    const ImageItem& lit = layout.Item(item::kExitButtonLit + k);
    for (auto [u, v] : {std::pair{0, 0},
                        {lit.width - 1, 0},
                        {0, lit.height - 1},
                        {lit.width - 1, lit.height - 1}}) {
      const int bx = litAt[k].x - place::kMenuBar.x + u, by = litAt[k].y - place::kMenuBar.y + v;
      EXPECT_EQ(lit.pixels[static_cast<std::size_t>(v) * lit.width + u],
                bar.pixels[static_cast<std::size_t>(by) * bar.width + bx])
          << "button " << k << " corner " << u << "," << v;
    }
  }
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Painting the lists again, in this process, gives the very bytes the build wrote.
TEST(ArtFiles, GenerationRepeatsByteForByte) {
  const tamsor::art::ArtSet art = tamsor::art::MakeAll();
  EXPECT_EQ(tamsor::media::EncodeDxg(art.layout), FileBytes("data/layout.dxg"));
  EXPECT_EQ(tamsor::media::EncodeDxg(art.puzzle0), FileBytes("data/puzzle0.dxg"));
  EXPECT_EQ(tamsor::media::EncodeDxg(art.puzzle1), FileBytes("data/puzzle1.dxg"));
  EXPECT_EQ(tamsor::media::EncodeDxg(art.particles), FileBytes("data/Particles.dxg"));
}

}  // namespace
