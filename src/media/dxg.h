// dxg.h: reading and writing image-list files (.dxg). The layout is in docs/dxg-format.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/image.h"

namespace tamsor::media {

// Parses a whole .dxg file held in memory. `name` only labels error messages.
// Throws GameError naming the file and the reason for any malformed, truncated,
// oversized or inconsistent content. Never reads outside `data`.
std::vector<ImageItem> ParseDxg(const std::uint8_t* data, std::size_t size,
                                const std::string& name);

// Encodes items as a .dxg file (deterministic: the same items give the same bytes).
std::vector<std::uint8_t> EncodeDxg(const std::vector<ImageItem>& items);

// Writes the encoded items to `path` through a temporary file beside it, under a name of its
// own, and a rename: an existing file is never left half-written, and of two writers of one
// file at once each succeeds and the file is whole. On a failure the temporary file is
// removed and GameError thrown.
void WriteDxgFile(const std::string& path, const std::vector<ImageItem>& items);

// The items stored in the list file `file`. Only a regular file is read (a FIFO or a device
// of that name is refused without waiting on it). A file that cannot be opened fails with
// "Cannot open file "<full path>". <system reason>"; a file that does not hold a valid list
// fails with a message naming the file and what is wrong.
std::vector<ImageItem> ReadImageListFile(const std::string& file);

// Replaces every item of the list by the items stored in the file. A file that cannot be
// opened fails with "Cannot open file "<full path>". <system reason>"; a file that does not
// hold a valid list fails with a message naming the file and what is wrong.
void LoadImageList(ImageList& list, const std::string& file);

}  // namespace tamsor::media
