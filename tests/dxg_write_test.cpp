// dxg_write_test.cpp: writing a list file: two writers of one file at once, and what a failed
// write leaves behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "media/dxg.h"
#include "media/game_error.h"
#include "media/image.h"

namespace tamsor::media {
namespace {

namespace fs = std::filesystem;

class DxgWrite : public ::testing::Test {
 protected:
  DxgWrite() : dir_(fs::temp_directory_path() / ("tamsor-dxg-write-" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~DxgWrite() override { fs::remove_all(dir_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// A list of one noisy picture, different for each seed.
std::vector<ImageItem> Noise(std::uint32_t seed) {
  ImageItem item;
  item.width = item.height = 256;
  item.pixels.resize(256 * 256);
  std::uint32_t s = seed;
  for (std::uint32_t& p : item.pixels) {
    s = s * 1664525u + 1013904223u;
    p = s >> 8;
  }
  return {item};
}

std::vector<std::uint8_t> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two programs writing the same list at the same moment (two tamsor-make-puzzle runs, or the
// game's drop beside one): each write succeeds, the file is whole and is one of the two, and
// nothing else is left in the folder.
TEST_F(DxgWrite, TwoWritersOfOneListAtOnce) {
  const std::vector<ImageItem> lists[2] = {Noise(1), Noise(2)};
  const std::vector<std::uint8_t> bytes[2] = {EncodeDxg(lists[0]), EncodeDxg(lists[1])};
  const std::string target = (dir_ / "puzzle0.dxg").string();
  int failed = 0, torn = 0;
  for (int round = 0; round < 40; ++round) {
    std::barrier start(2);
    std::string errors[2];
    auto writer = [&](int k) {
      start.arrive_and_wait();
      try {
        WriteDxgFile(target, lists[k]);
      } catch (const GameError& e) {
        errors[k] = e.what();
      }
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    for (const std::string& e : errors)
      if (!e.empty()) {
        if (failed++ == 0) ADD_FAILURE() << "round " << round << ": " << e;
      }
    const std::vector<std::uint8_t> now = FileBytes(target);
    if (now != bytes[0] && now != bytes[1] && torn++ == 0)
      ADD_FAILURE() << "round " << round << ": the file is neither list (" << now.size()
                    << " bytes)";
    ASSERT_EQ(Names(), std::vector<std::string>{"puzzle0.dxg"}) << "round " << round;
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(torn, 0);
}

// A write that cannot be finished leaves the folder as it was.
TEST_F(DxgWrite, AFailedWriteLeavesNoTemporaryFile) {
  fs::create_directories(dir_ / "taken.dxg" / "inside");  // a folder where the file would go
  EXPECT_THROW(WriteDxgFile((dir_ / "taken.dxg").string(), Noise(3)), GameError);
  EXPECT_EQ(Names(), std::vector<std::string>{"taken.dxg"});
  try {
    WriteDxgFile((dir_ / "no-folder" / "list.dxg").string(), Noise(3));
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const GameError& e) {
    EXPECT_NE(std::string(e.what()).find("no-folder"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"taken.dxg"});
}

}  // namespace
}  // namespace tamsor::media
