// JSON strings of the data file's 8-bit text.

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "common/cp437.hpp"
#include "common/json.hpp"
#include "common/quoting.hpp"

namespace quorvane {
namespace {

// A byte of the upper half in UTF-8 as the system's own code page 437 converts it,
// so that the expected text never comes from the encoder under test.
std::string SystemUtf8(unsigned char byte) {
  const iconv_t convert = iconv_open("UTF-8", "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return "(no CP437 conversion on this system)";
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inPointer = in;
  char* outPointer = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  const bool converted = iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(convert);
  return converted ? std::string(out, outPointer) : "(byte not converted)";
}

// One byte as a JSON string holds it, byte by byte.
std::string Escaped(unsigned char byte) {
  static constexpr char Hex[] = "0123456789abcdef";
  if (byte == '"' || byte == '\\') return std::string{'\\', static_cast<char>(byte)};
  if (byte < 0x20) return std::string("\\u00") + Hex[byte >> 4] + Hex[byte & 0x0F];
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  return SystemUtf8(byte);
}

TEST(JsonStrings, EveryByteAtEveryPlaceOfALongText) {
  // Plain runs go eight bytes at a time, and a tail of fewer than eight with the
  // eight bytes that end the text: a byte that needs escaping must be found
  // wherever it falls, in a run, at its edges or in the tail, at every length.
  for (int byte = 1; byte < 256; ++byte) {
    for (std::size_t length = 1; length <= 25; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        // Letters that differ, so that a piece written at the wrong place shows.
        std::string text = std::string("abcdefghijklmnopqrstuvwxyz").substr(0, length);
        text[at] = static_cast<char>(byte);
        // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "..." + std::string.
        std::string expected = "\"";
        expected += text.substr(0, at);
        expected += Escaped(static_cast<unsigned char>(byte));
        expected += text.substr(at + 1);
        expected += '"';
        std::string written = "<";
        common::AppendJsonString(written, text);
        ASSERT_EQ(written, "<" + expected) << "byte " << byte << " at " << at << " of " << length;
      }
    }
  }
}

TEST(JsonStrings, PlainTextCopiedWholeAndEveryByteToEscapeFound) {
  // The report's copy of a usual text looks at sixteen bytes at a time and at
  // the sixteen (or eight) that end the text: every byte that needs an escape,
  // wherever it falls, sends the text to WriteJsonString, and a plain text is
  // copied exactly, nothing written outside it.
  const std::string letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
  for (int byte = 0; byte < 256; ++byte) {
    const bool plain = byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
    for (std::size_t length = 1; length <= 80; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string text = letters.substr(0, length);
        text[at] = static_cast<char>(byte);
        std::string out(length + 32, '#');
        const bool copied = common::CopyPlainJsonText(out.data() + 16, text);
        ASSERT_EQ(copied, plain && length >= 8) << "byte " << byte << " at " << at << " of " << length;
        if (copied) {
          ASSERT_EQ(out, std::string(16, '#') + text + std::string(16, '#'))
              << "byte " << byte << " at " << at << " of " << length;
        }
      }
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

// Characters of two and three bytes, beyond Latin-1 too, written out by hand.
TEST(JsonStrings, CodePage437InUtf8ByHand) {
  struct Case {
    const char* What;
    const char* Byte;
    const char* Utf8;
  };
  // clang-format off
  const Case cases[] = {
      {"u-umlaut U+00FC",       "\x81", "\xc3\xbc"},
      {"sharp s U+00DF",        "\xe1", "\xc3\x9f"},
      {"no-break space U+00A0", "\xff", "\xc2\xa0"},
      {"f with hook U+0192",    "\x9f", "\xc6\x92"},
      {"alpha U+03B1",          "\xe0", "\xce\xb1"},
      {"Gamma U+0393",          "\xe2", "\xce\x93"},
      {"pi U+03C0",             "\xe3", "\xcf\x80"},
      {"Omega U+03A9",          "\xea", "\xce\xa9"},
      {"peseta U+20A7",         "\x9e", "\xe2\x82\xa7"},
      {"double corner U+2554",  "\xc9", "\xe2\x95\x94"},
      {"single line U+2500",    "\xc4", "\xe2\x94\x80"},
      {"light shade U+2591",    "\xb0", "\xe2\x96\x91"},
      {"full block U+2588",     "\xdb", "\xe2\x96\x88"},
      {"square U+25A0",         "\xfe", "\xe2\x96\xa0"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string written;
    common::AppendJsonString(written, std::string("a") + c.Byte + "z");
    EXPECT_EQ(written, std::string("\"a") + c.Utf8 + "z\"") << c.What;
    written.clear();
    common::AppendCp437AsUtf8(written, c.Byte);
    EXPECT_EQ(written, c.Utf8) << c.What;
  }
}

// Text from outside the program (paths, environment values, arguments): in a
// message escaped where a terminal would act on it, in JSON as the system's bytes.
TEST(OutsideText, EscapedInMessagesAndAsTheSystemsBytesInJson) {
  struct Case {
    const char* What;
    std::string Text;
    std::string Message;  // common::Escaped
    std::string Json;     // common::AppendJsonSystemString, without its quotes
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"plain",                 "/tmp/q.dat",             "/tmp/q.dat",            "/tmp/q.dat"            },
      {"a title-setting escape", "/x/\x1b]2;PWNED\a",     "/x/\\e]2;PWNED\\x07",   "/x/\\u001b]2;PWNED\\u0007"},
      {"tab, line feed, CR",    "a\tb\nc\rd",              "a\\tb\\nc\\rd",         "a\\u0009b\\u000ac\\u000dd"},
      {"DEL and a NUL",         std::string("a\x7f" "b\0c", 5), "a\\x7Fb\\x00c",  "a\x7f" "b\\u0000c"     },
      {"backslash and quote",   "a\\b\"c",                "a\\\\b\"c",             "a\\\\b\\\"c"           },
      {"valid UTF-8",           "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x89", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x89",
                                                                                   "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x89"},
      {"a Latin-1 byte",        "caf\xe9.dat",            "caf\\xE9.dat",          "caf\\\\xE9.dat"        },
      {"a stray continuation",  "\x80x",                  "\\x80x",                "\\\\x80x"              },
      {"a sequence cut short",  "\xe2\x82",               "\\xE2\\x82",            "\\\\xE2\\\\x82"        },
      {"an overlong slash",     "\xc0\xaf",               "\\xC0\\xAF",            "\\\\xC0\\\\xAF"        },
      {"a surrogate",           "\xed\xa0\x80",           "\\xED\\xA0\\x80",       "\\\\xED\\\\xA0\\\\x80" },
      {"past U+10FFFF",         "\xf4\x90\x80\x80",       "\\xF4\\x90\\x80\\x80",  "\\\\xF4\\\\x90\\\\x80\\\\x80"},
      {"a C1 control (CSI)",    "a\xc2\x9b" "2J",         "a\\xC2\\x9B2J",         "a\xc2\x9b" "2J"        },
      {"no-break space",        "a\xc2\xa0z",             "a\xc2\xa0z",            "a\xc2\xa0z"            },
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(common::Escaped(c.Text), c.Message) << c.What;
    std::string json;
    common::AppendJsonSystemString(json, c.Text);
    EXPECT_EQ(json, "\"" + c.Json + "\"") << c.What;
  }
}

}  // namespace
}  // namespace quorvane
