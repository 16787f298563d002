// png_decode_stb.h: list pictures decoded by stb_image, as the page decodes them. The page's
// build makes this its DecodeListPng; the desktop's tests compare it with libpng's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamsor::media {

// The same contract as DecodeListPng (png_decode.h).
std::string DecodeListPngStb(const std::uint8_t* data, std::size_t size, std::uint32_t width,
                             std::uint32_t height, std::uint32_t* pixels, std::size_t& used);

}  // namespace tamsor::media
