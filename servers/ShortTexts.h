#pragma once
// Equality of the short texts that every reply's decoding and classification
// compare (keys, team names, the game name), through word loads where a call
// into the library's memcmp would cost more than the compare itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace short_texts {

inline uint64_t load64(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

inline uint32_t load32(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// Whether the n bytes at `a` and `b` are the same.
[[gnu::always_inline]] inline bool sameBytes(const char* a, const char* b, size_t n) {
  if (n >= 8) {
    for (size_t i = 0; i + 8 <= n; i += 8)
      if (load64(a + i) != load64(b + i)) return false;
    return load64(a + n - 8) == load64(b + n - 8);
  }
  if (n >= 4) return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether the bytes at `p` are those of a literal: with the length known,
// the compiler turns the loads of the literal into constants. The caller
// has checked that there are as many bytes as the literal has.
template <size_t N>
[[gnu::always_inline]] inline bool sameBytes(const char* p, const char (&literal)[N]) {
  constexpr size_t Length = N - 1;
  if constexpr (Length >= 8) {
    for (size_t i = 0; i + 8 <= Length; i += 8)
      if (load64(p + i) != load64(literal + i)) return false;
    if constexpr (Length % 8 != 0) return load64(p + Length - 8) == load64(literal + Length - 8);
    return true;
  } else if constexpr (Length >= 4) {
    return load32(p) == load32(literal) && load32(p + Length - 4) == load32(literal + Length - 4);
  } else {
    for (size_t i = 0; i < Length; ++i)
      if (p[i] != literal[i]) return false;
    return true;
  }
}

// A text equal to a literal.
template <size_t N>
[[gnu::always_inline]] inline bool is(std::string_view text, const char (&literal)[N]) {
  return text.size() == N - 1 && sameBytes(text.data(), literal);
}

// Two equal texts.
[[gnu::always_inline]] inline bool same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size());
}

}  // namespace short_texts
