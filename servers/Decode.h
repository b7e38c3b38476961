#pragma once
// Turning a reply's payload into a server record: the reply text and its
// backslash-delimited key/value pairs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "servers/Records.h"

// Player slots beyond this index are ignored: no real server has that many,
// and a forged key must not make a record allocate without bound.
constexpr int32_t MaxPlayerIndex = 1023;

// Converts the whole text to a signed 32-bit number the way the game's
// tools do: leading blanks, an optional sign, or a hexadecimal number after
// "$", "x", "X", "0x" or "0X"; the first zero byte ends the text. Returns
// false when the text is not entirely such a number.
bool textToInt(std::string_view text, int32_t& value);

// textToInt for the common case, a few plain decimal digits, inline; any
// other text takes the whole conversion.
inline bool textToIntQuick(std::string_view text, int32_t& value) {
  if (text.empty() || text.size() > 4) return textToInt(text, value);
  int32_t number = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return textToInt(text, value);
    number = number * 10 + static_cast<int32_t>(digit);
  }
  value = number;
  return true;
}

// Takes the next backslash-introduced token off the front of `rest`.
std::string_view nextToken(std::string_view& rest);

// The backslashes of a text from left to right, thirty-two bytes at a time
// (two SSE2 compares) where the processor allows: each block is looked at
// once, however many tokens it holds. Never reads past the end.
class BackslashCursor {
 public:
  BackslashCursor(const char* begin, const char* end)
      : m_begin(begin), m_size(static_cast<size_t>(end - begin)) {
    load();
  }
  // The next backslash, or the end of the text.
  const char* next() {
    while (m_mask == 0) {
      m_block += Block;
      if (m_block >= m_size) return m_begin + m_size;
      load();
    }
    const char* const at = m_begin + m_block + static_cast<size_t>(__builtin_ctz(m_mask));
    m_mask &= m_mask - 1;
    return at;
  }

 private:
  static constexpr size_t Block = 32;

  void load() {
    const char* const p = m_begin + m_block;
    const size_t left = m_size - m_block;
#if defined(__SSE2__)
    if (left >= Block) {
      const __m128i backslash = _mm_set1_epi8('\\');
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      m_mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, backslash))) |
               static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, backslash))) << 16;
      return;
    }
#endif
    m_mask = 0;
    for (size_t i = 0; i < left && i < Block; ++i)
      if (p[i] == '\\') m_mask |= uint32_t{1} << i;
  }

  const char* m_begin;
  size_t m_size;
  size_t m_block = 0;
  uint32_t m_mask = 0;
};

// Calls pair(key, value) for each pair of a reply text, in order: each token
// starts with a backslash and runs to the next one. A text that does not
// start with a backslash, or an empty key, ends the pairs; a key at the very
// end has an empty value. The text is walked once.
template <typename Pair>
void forEachPair(std::string_view text, Pair&& pair) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p == end || *p != '\\') return;
  BackslashCursor backslash(p + 1, end);
  const char* keyBegin = p + 1;
  for (;;) {
    const char* const keyEnd = backslash.next();
    if (keyEnd == keyBegin) return;
    const char* const valueBegin = keyEnd == end ? end : keyEnd + 1;
    const char* const valueEnd = keyEnd == end ? end : backslash.next();
    pair(std::string_view(keyBegin, static_cast<size_t>(keyEnd - keyBegin)),
         std::string_view(valueBegin, static_cast<size_t>(valueEnd - valueBegin)));
    if (valueEnd == end) return;
    keyBegin = valueEnd + 1;
  }
}

// What a datagram says of its place in a reply split over several: every
// part carries \queryid\N.M (query N, part M from 1), the last one \final\.
struct ReplyPartInfo {
  bool hasQueryId = false;  // a well-formed \queryid\N or \queryid\N.M
  // N: any decimal integer of 64 bits, with an optional sign (a server's
  // 32-bit counter may have wrapped), kept as the number it is, so that
  // "+7" and "007" name query 7.
  int64_t queryId = 0;
  uint32_t part = 1;     // M
  bool isFinal = false;  // the datagram carries the key final

  bool operator==(const ReplyPartInfo&) const = default;
};

// Reads the value of a queryid key into `info`.
// Reads a query id: an optional sign and decimal digits, nothing else, in
// the range of int64_t.
bool parseQueryId(std::string_view text, int64_t& value);
void readQueryId(std::string_view value, ReplyPartInfo& info);

// Decodes the pairs of a reply text into `record` and its players, and
// says which sections (ReplySection bits) the text carried. With `part`, the
// same walk also reads what replyPartInfo would.
unsigned decodeReply(std::string_view text, ServerReply& record, ReplyPartInfo* part = nullptr);
