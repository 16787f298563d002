// dxg_fuzz.cpp: libFuzzer target: arbitrary bytes as a whole image-list file.
//
// A broken file must end in a GameError that names the file; anything else (a crash, a
// sanitizer report, another exception, a list the game cannot draw from) is a finding.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_common.h"
#include "media/dxg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = "fuzz.dxg";
  try {
    std::vector<tamsor::media::ImageItem> items = tamsor::media::ParseDxg(data, size, name);
    tamsor::fuzz::CheckItems(items);
    tamsor::fuzz::DrawEach(std::move(items));
  } catch (const tamsor::media::GameError& e) {
    tamsor::fuzz::CheckNamesFile(e, name);
  }
  return 0;
}
