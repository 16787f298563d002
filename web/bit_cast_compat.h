// bit_cast_compat.h: std::bit_cast for the page's compiler, whose C++ library (the libc++ of
// Debian's Emscripten 3.1.6) predates it; the compiler's builtin is the same operation. Put in
// front of every file of the page's build (web/CMakeLists.txt); nothing where the library has it.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
