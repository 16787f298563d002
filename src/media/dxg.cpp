// dxg.cpp: STUB, replaced by the real reader and writer.
#include "media/dxg.h"
namespace tamsor::media {
std::vector<ImageItem> ParseDxg(const std::uint8_t*, std::size_t, const std::string&) { return {}; }
std::vector<std::uint8_t> EncodeDxg(const std::vector<ImageItem>&) { return {}; }
void WriteDxgFile(const std::string&, const std::vector<ImageItem>&) {}
}
