/*
 * Turns outside text into a form that a terminal shows without acting on it. The escaper asks the
 * decoder how long the sequence at the front is, writes that piece raw or escaped and drops it,
 * until nothing is left. Neither function keeps state between calls.
 */
#include "common/quoting.hpp"

#include <cstdint>

namespace quorvane::common {

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t least = 0;  // the smallest code point of that length: anything below is overlong
  std::uint32_t point = 0;
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2; a
  // continuation byte (80 to BF) matches no range and gives 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    point = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    point = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC, which is
    // not below 0x800, so the length 3 stands.
    point = (point << 6) | (byte(i) & 0x3Fu);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

std::string Escaped(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  const auto hex = [&shown](std::uint8_t byte) {
    shown += "\\x";
    shown += Hex[byte >> 4];
    shown += Hex[byte & 15];
  };
  while (!text.empty()) {
    const auto byte = static_cast<std::uint8_t>(text.front());
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      hex(byte);
      // Only one byte is dropped, so a valid character right after a bad byte is still shown
      // whole.
      text.remove_prefix(1);
      continue;
    }
    if (length == 1) {
      switch (byte) {
        case '\\': shown += "\\\\"; break;
        case '\t': shown += "\\t"; break;
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        case 0x1B: shown += "\\e"; break;
        default:
          if (byte < 0x20 || byte == 0x7F) {
            hex(byte);
          } else {
            shown += static_cast<char>(byte);
          }
      }
    } else if (byte == 0xC2 && static_cast<std::uint8_t>(text[1]) < 0xA0) {
      // U+0080 to U+009F: C1 controls, which some terminals act on as escapes.
      hex(byte);
      hex(static_cast<std::uint8_t>(text[1]));
    } else {
      shown += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return shown;
}

}  // namespace quorvane::common
