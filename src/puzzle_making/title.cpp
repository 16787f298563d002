// title.cpp: cleaning, counting and cutting a title in whole UTF-8 characters.
#include "puzzle_making/title.h"

#include <cstdint>

namespace tamsor::puzzle_making {

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at `at` (no overlong form, no surrogate,
// nothing beyond U+10FFFF), or 0 when the bytes there are none; `cp` receives it.
std::size_t Decode(const std::string& s, std::size_t at, std::uint32_t& cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
  const unsigned char c = b(0);
  std::size_t n = 0;
  std::uint32_t min = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, cp = c & 0x1Fu, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, cp = c & 0x0Fu, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, cp = c & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (at + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if (!Continuation(b(k))) return 0;
    cp = cp << 6 | (b(k) & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string CleanTitle(const std::string& title) {
  std::string out;
  for (std::size_t i = 0; i < title.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = Decode(title, i, cp);
    if (n == 0) {
      // One U+FFFD for a byte that starts nothing, or for a character cut short: its lead
      // byte and the continuation bytes that follow it, up to its length.
      const auto c = static_cast<unsigned char>(title[i]);
      const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      std::size_t k = 1;
      while (k < len && i + k < title.size() &&
             Continuation(static_cast<unsigned char>(title[i + k])))
        ++k;
      out += "\xEF\xBF\xBD";
      i += k;
      continue;
    }
    const bool space = cp == '\t' || cp == '\n' || cp == '\v' || cp == '\f' || cp == '\r' ||
                       cp == 0x85 || cp == 0x2028 || cp == 0x2029;
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (space)
      out += ' ';
    else if (!control)
      out.append(title, i, n);
    i += n;
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::size_t CharacterCount(const std::string& utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8) count += !Continuation(c);
  return count;
}

std::string FirstCharacters(const std::string& utf8, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if (!Continuation(static_cast<unsigned char>(utf8[i])) && seen++ == count)
      return utf8.substr(0, i);
  return utf8;
}

void DropLastCharacter(std::string& utf8) {
  while (!utf8.empty() && Continuation(static_cast<unsigned char>(utf8.back()))) utf8.pop_back();
  if (!utf8.empty()) utf8.pop_back();
}

}  // namespace tamsor::puzzle_making
