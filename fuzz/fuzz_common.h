// fuzz_common.h: checks shared by the loader fuzz targets: what a list that loaded must
// satisfy, and what an error about a broken file must say.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "media/game_error.h"
#include "media/image.h"

namespace tamsor::fuzz {

[[noreturn]] inline void Finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

// Every item that loads can be drawn from: its pixels match its size, its settings are in
// range, and the pattern arithmetic stays inside the picture.
inline void CheckItems(const std::vector<media::ImageItem>& items) {
  for (const media::ImageItem& item : items) {
    if (item.width <= 0 || item.height <= 0) Finding("an item with an empty picture loaded");
    if (item.pixels.size() != static_cast<std::size_t>(item.width) * item.height)
      Finding("an item's pixels do not match its size");
    if (item.patternWidth < 0 || item.patternHeight < 0 || item.skipWidth < 0 ||
        item.skipHeight < 0 || item.patternWidth > item.width || item.patternHeight > item.height)
      Finding("an item loaded with settings out of range");
    if (item.transparentColor > 0xFFFFFFu) Finding("a colour key with a top byte loaded");
    for (std::uint32_t p : item.pixels) {
      if (p > 0xFFFFFFu) Finding("a pixel with a top byte loaded");
    }
    const int count = item.PatternCount();
    if (count < 0) Finding("a negative pattern count");
    if (count > 0) {
      const int last = count - 1;
      if (item.PatternLeft(last) + item.PatternWidth() > item.width ||
          item.PatternTop(last) + item.PatternHeight() > item.height)
        Finding("the last pattern reaches outside the picture");
    }
  }
}

// Draws the first, the last and two out-of-range patterns of every item with all four
// operations onto a small surface, at places that clip on every side: a list that loads is a
// list the game can draw from, whatever its settings say. The items are prepared the way the
// display prepares a loaded list.
inline void DrawEach(std::vector<media::ImageItem>&& items) {
  media::ImageList list;
  list.Items() = std::move(items);
  list.Prepare(true);
  media::Surface dest;
  dest.Reset(40, 30);
  for (int k = 0; k < list.Count(); ++k) {
    const media::ImageItem& item = list.Item(k);
    const int count = item.PatternCount();
    for (int pattern : {0, count - 1, count, -1}) {
      for (int at : {-7, 3, 35}) {
        item.DrawImage(dest, at, at - 5, pattern);
        item.DrawImageAdd(dest, {at, at, at + 30, at + 30}, pattern, 128);
        item.DrawImageAlpha(dest, {at - 20, 2, at + 3, 60}, pattern, 300);
        item.DrawImageRotated(dest, at, 15, 90, 90, pattern, 0.5, 0.5, at);
        item.DrawImageRotated(dest, 20, at, 7, 3, pattern, 0.0, 1.0, 64);
      }
    }
  }
}

// The error names the file and gives a reason after it.
inline void CheckNamesFile(const media::GameError& e, const std::string& name) {
  const std::string message = e.what();
  if (message.find("\"" + name + "\"") == std::string::npos)
    Finding("an error about a broken file does not name the file");
  if (message.size() < name.size() + 8) Finding("an error gives no reason");
}

}  // namespace tamsor::fuzz
