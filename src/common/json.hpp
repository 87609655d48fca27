#pragma once
// Pieces of JSON documents written by hand: they stream an item at a time, and
// the data file's text is code page 437. Whole documents (the data check, the
// odds) use the builder, which puts the commas between members itself.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane::common {

// A JSON string of 8-bit text: quotes, backslashes and control characters
// escaped, bytes 128-255 as their code page 437 characters in UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// A JSON string of the system's bytes (a path, a message that shows one): valid
// UTF-8 as it is, quotes, backslashes and control characters escaped, and each
// byte of invalid UTF-8 as the text \xHH, so that the document stays valid JSON.
void AppendJsonSystemString(std::string& out, std::string_view text);

// One JSON document, written in order: Key before each member's value.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view text);
  // The system's bytes (AppendJsonSystemString), not the data file's text.
  JsonWriter& SystemString(std::string_view text);
  JsonWriter& Number(std::int64_t value);
  // A number already written in JSON's form, such as "12.5000".
  JsonWriter& RawNumber(std::string_view number);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // The document so far, with a line end.
  std::string Text() const { return text_ + "\n"; }

 private:
  void BeforeValue();
  std::string text_;
  std::vector<bool> first_;  // per open object or array: nothing in it yet
  bool afterKey_ = false;
};
// The most that the JSON string of n bytes can take: quotes and six per byte.
constexpr std::size_t JsonStringRoom(std::size_t n) { return 2 + 6 * n; }
// The same written at out, which has JsonStringRoom(text.size()); returns the end.
char* WriteJsonString(char* out, std::string_view text);

namespace json_detail {

inline constexpr std::uint64_t Ones = 0x0101010101010101u;
inline constexpr std::uint64_t Highs = 0x8080808080808080u;

// True when one of the eight bytes in word needs more than itself: a byte of
// 128 or more, below 32, a quote or a backslash (the usual tests for a zero
// byte, on the word and on the word made zero where it holds the character).
constexpr bool NeedsEscape(std::uint64_t word) {
  const auto zeroByte = [](std::uint64_t w) { return (w - Ones) & ~w & Highs; };
  const std::uint64_t control = (word - 0x20 * Ones) & ~word & Highs;
  return ((word & Highs) | control | zeroByte(word ^ ('"' * Ones)) | zeroByte(word ^ ('\\' * Ones))) != 0;
}

// Sixteen bytes at once, each all ones where the byte is plain: from 32 to
// 127, no quote, no backslash. Bit 1 flipped makes the quote (34) 32 and
// leaves the bytes below 32 below it and those from 128 on negative, so that
// one comparison, with the bytes signed, finds all three. SSE2, which every
// x86-64 has, where there is; elsewhere GNU C's vector extension.
#if defined(__SSE2__)
using Bytes16 = __m128i;
inline Bytes16 Plain(Bytes16 bytes) {
  return _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
                          _mm_cmpgt_epi8(_mm_xor_si128(bytes, _mm_set1_epi8(2)), _mm_set1_epi8(0x20)));
}
inline Bytes16 Both(Bytes16 a, Bytes16 b) { return _mm_and_si128(a, b); }
inline bool AllPlain(Bytes16 plain) { return _mm_movemask_epi8(plain) == 0xFFFF; }
#else
using Bytes16 = signed char __attribute__((vector_size(16)));
inline Bytes16 Plain(Bytes16 bytes) { return ((bytes ^ 2) > 0x20) & ~(bytes == '\\'); }
inline Bytes16 Both(Bytes16 a, Bytes16 b) { return a & b; }
inline bool AllPlain(Bytes16 plain) {
  std::uint64_t halves[2];
  std::memcpy(halves, &plain, sizeof halves);
  return (halves[0] & halves[1]) == ~std::uint64_t{0};
}
#endif
inline Bytes16 Load16(const char* from) {
  Bytes16 bytes;
  std::memcpy(&bytes, from, sizeof bytes);
  return bytes;
}

}  // namespace json_detail

// The inside of a JSON string of text as the text itself, for the usual text of
// eight bytes or more that needs no escape: copied at out (which has
// text.size() bytes of room) sixteen bytes at a time and as the sixteen, or the
// eight, that end it, every byte looked at once, with no call. False, with out
// written over but meaning nothing, when the text is shorter or a byte needs an
// escape: then it takes WriteJsonString.
inline bool CopyPlainJsonText(char* out, std::string_view text) {
  const std::size_t n = text.size();
  const char* in = text.data();
  if (n >= 16) [[likely]] {
    json_detail::Bytes16 bytes = json_detail::Load16(in + n - 16);
    json_detail::Bytes16 plain = json_detail::Plain(bytes);
    std::memcpy(out + n - 16, &bytes, 16);
    for (std::size_t i = 0; i + 16 < n; i += 16) {
      bytes = json_detail::Load16(in + i);
      plain = json_detail::Both(plain, json_detail::Plain(bytes));
      std::memcpy(out + i, &bytes, 16);
    }
    return json_detail::AllPlain(plain);
  }
  if (n < 8) return false;
  std::uint64_t first = 0, last = 0;
  std::memcpy(&first, in, 8);
  std::memcpy(&last, in + n - 8, 8);
  std::memcpy(out, &first, 8);
  std::memcpy(out + n - 8, &last, 8);
  return !json_detail::NeedsEscape(first) && !json_detail::NeedsEscape(last);
}

}  // namespace quorvane::common
