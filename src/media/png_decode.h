// png_decode.h: the pictures inside image lists, decoded. The desktop decodes with libpng, the
// page with stb_image; both give the same pixels and refuse the same kinds of picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamsor::media {

// Decodes one list picture: an 8-bit RGB PNG without interlacing, exactly `width` x `height`.
// Fills `pixels` (width * height entries, 0x00RRGGBB, row by row), sets `used` to the bytes
// up to the end of the PNG and returns "", or returns the reason it cannot (for the message
// naming the file). Never reads outside `data`.
std::string DecodeListPng(const std::uint8_t* data, std::size_t size, std::uint32_t width,
                          std::uint32_t height, std::uint32_t* pixels, std::size_t& used);

}  // namespace tamsor::media
