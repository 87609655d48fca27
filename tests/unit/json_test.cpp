// JSON strings of the data file's 8-bit text.

#include <gtest/gtest.h>

#include <string>

#include "common/cp437.hpp"
#include "common/json.hpp"

namespace quorvane {
namespace {

// One byte as a JSON string holds it, byte by byte.
std::string Escaped(unsigned char byte) {
  static constexpr char Hex[] = "0123456789abcdef";
  if (byte == '"' || byte == '\\') return std::string{'\\', static_cast<char>(byte)};
  if (byte < 0x20) return std::string("\\u00") + Hex[byte >> 4] + Hex[byte & 0x0F];
  std::string utf8;
  common::AppendCp437AsUtf8(utf8, std::string(1, static_cast<char>(byte)));
  return utf8;
}

TEST(JsonStrings, EveryByteAtEveryPlaceOfALongText) {
  // Plain runs go eight bytes at a time: a byte that needs escaping must be
  // found wherever it falls, in a run, at its edges or in the tail after it.
  for (int byte = 1; byte < 256; ++byte) {
    for (std::size_t at = 0; at < 21; ++at) {
      std::string text(21, 'a');
      text[at] = static_cast<char>(byte);
      const std::string expected =
          "\"" + text.substr(0, at) + Escaped(static_cast<unsigned char>(byte)) + text.substr(at + 1) + "\"";
      std::string written = "<";
      common::AppendJsonString(written, text);
      ASSERT_EQ(written, "<" + expected) << "byte " << byte << " at " << at;
    }
  }
}

TEST(JsonStrings, EmptyAndOnlyEscapes) {
  std::string written;
  common::AppendJsonString(written, "");
  EXPECT_EQ(written, "\"\"");
  written.clear();
  common::AppendJsonString(written, "\"\"\"\"\"\"\"\"\"\\\x01\x81");  // nine quotes, a backslash, 1, u-umlaut
  EXPECT_EQ(written, "\"\\\"\\\"\\\"\\\"\\\"\\\"\\\"\\\"\\\"\\\\\\u0001\xc3\xbc\"");
}

}  // namespace
}  // namespace quorvane
