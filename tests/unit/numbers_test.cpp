// The number reader, line reading and number writing shared by the prompts,
// the data-file reader and the report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/numbers.hpp"
#include "common/runtime_error.hpp"
#include "common/writing.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using common::ProgramEnd;

// Runs body and returns the run-time error it ended with (status -1 if none).
template <typename Body>
ProgramEnd ErrorOf(Body body) {
  // Only ProgramEnd is caught; an exception of another type leaves the helper and fails the test
  // that called it.
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end;
  }
  // No expected status is -1, so a body that ends without an error fails the caller's check on
  // Status.
  return {-1, "no error"};
}

// An expected value of nullopt means that the token must be rejected, which differs from a token
// that reads as 0.
struct WholeCase {
  const char* token;
  std::optional<std::int32_t> expected;
};

class NumbersParseWhole : public testing::Fresh {};

// One sign may stand before the number, and before the $ of a hexadecimal one: "-$10" is -16, but
// "$-5" is rejected. The whole token has to fit the form, so "12abc" does not give 12. The range
// is that of 32 signed bits and is uneven: 2147483648 is taken only with a minus.
TEST_F(NumbersParseWhole, AcceptedAndRejectedForms) {
  const std::vector<WholeCase> cases = {
      {"0",                    0           },
      {"42",                   42          },
      {"+42",                  42          },
      {"-42",                  -42         },
      {"007",                  7           },
      {"$FF",                  255         },
      {"$ff",                  255         },
      {"$aB",                  171         },
      {"-$10",                 -16         },
      {"$7FFFFFFF",            2147483647  },
      {"2147483647",           2147483647  },
      {"-2147483648",          INT32_MIN   },
      {"2147483648",           std::nullopt},
      {"-2147483649",          std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"",                     std::nullopt},
      {"+",                    std::nullopt},
      {"-",                    std::nullopt},
      {"$",                    std::nullopt},
      {"+-5",                  std::nullopt},
      {"1,000",                std::nullopt},
      {"12abc",                std::nullopt},
      {"1.0",                  std::nullopt},
      {"1e3",                  std::nullopt},
      {"$G",                   std::nullopt},
      {"FF",                   std::nullopt},
      {"$-5",                  std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::ParseWholeNumber(c.token), c.expected) << "token \"" << c.token << "\"";
  }
}

struct RealCase {
  const char* token;
  std::optional<double> expected;
};

class NumbersParseReal : public testing::Fresh {};

// A digit is needed on at least one side of the point, so ".5" and "5." pass and "." does not. The
// exponent may run from -63 to 63 and is judged by its value, not its length: "1e063" passes and
// "1e64" does not.
TEST_F(NumbersParseReal, AcceptedAndRejectedForms) {
  std::vector<RealCase> cases = {
      {"4.0",   4.0         },
      {"-1",    -1.0        },
      {"+2.5",  2.5         },
      {"0",     0.0         },
      {".5",    0.5         },
      {"5.",    5.0         },
      {"-.25",  -0.25       },
      {"1.5e2", 150.0       },
      {"1.5E2", 150.0       },
      {"25e-1", 2.5         },
      {"1e+3",  1000.0      },
      {"1e63",  1e63        },
      {"1e-63", 1e-63       },
      {"1e063", 1e63        },
      {"1e64",  std::nullopt},
      {"1e-64", std::nullopt},
      {"1e",    std::nullopt},
      {"1e+",   std::nullopt},
      {"1e1.5", std::nullopt},
      {"e5",    std::nullopt},
      {".",     std::nullopt},
      {"-.",    std::nullopt},
      {"",      std::nullopt},
      {"+",     std::nullopt},
      {"1,000", std::nullopt},
      {"12abc", std::nullopt},
      {"1.2.3", std::nullopt},
      {"$10",   std::nullopt},
      {"--1",   std::nullopt},
  };
  // Right in form but beyond a double's range: tiny values are 0, huge ones infinite,
  // never error 106.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  // The case keeps only the pointer, so the string must live until the loop below has ended. The
  // token is 1e-401 written out without an exponent, so the exponent limit does not apply to it.
  cases.push_back({tiny.c_str(), 0.0});
  const std::string huge = "1" + std::string(400, '0');
  cases.push_back({huge.c_str(), std::numeric_limits<double>::infinity()});
  for (const auto& c : cases) {
    const auto got = common::ParseRealNumber(c.token);
    // Both sides must agree on having a value before either is dereferenced; the ASSERT ends the
    // test if they do not.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << "token \"" << c.token << "\"";
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.expected) << "token \"" << c.token << "\"";
    }
  }
}

class NumbersRead : public testing::Fresh {};

// One read takes one token and gives up the rest of its line, so 99 is never returned. Blank lines
// and leading blanks are passed over, and the control character \x01 counts as a blank.
TEST_F(NumbersRead, SkipsBlankLinesAndTheRestOfTheLine) {
  tables::FileChars source("t.dat", "\r\n\r\n \t\x01 42 and a comment 99\r\n-7\r\n$1f\r\n");
  EXPECT_EQ(common::ReadWholeNumber(source), 42);
  EXPECT_EQ(common::ReadWholeNumber(source), -7);
  EXPECT_EQ(common::ReadWholeNumber(source), 31);
  // End of input: no token, the number is 0 and nothing fails, however often it is read.
  EXPECT_EQ(common::ReadWholeNumber(source), 0);
  EXPECT_EQ(common::ReadRealNumber(source), 0.0);
}

TEST_F(NumbersRead, RealsSkipLikeWholeNumbers) {
  tables::FileChars source("t.dat", "\r\n  2.5e1 rest 7\r\n\r\n-0.75\r\n");
  EXPECT_DOUBLE_EQ(common::ReadRealNumber(source), 25.0);
  EXPECT_DOUBLE_EQ(common::ReadRealNumber(source), -0.75);
  EXPECT_DOUBLE_EQ(common::ReadRealNumber(source), 0.0);
}

TEST_F(NumbersRead, CtrlZEndsTheInput) {
  // The text is split after \x1a because a hexadecimal escape takes in every hexadecimal digit
  // that follows it: "\x1a9" would be a single escape and not Ctrl-Z followed by 9.
  tables::FileChars source("t.dat",
                           "5\r\n\x1a"
                           "9\r\n8\r\n");
  EXPECT_EQ(common::ReadWholeNumber(source), 5);
  // The 9 and the 8 still stand in the data, but nothing after Ctrl-Z is read, and repeated reads
  // keep giving 0.
  EXPECT_EQ(common::ReadWholeNumber(source), 0);
  EXPECT_EQ(common::ReadWholeNumber(source), 0);

  // Directly after the digits it ends the token and the input.
  tables::FileChars glued("t.dat",
                          "12\x1a"
                          "34\r\n");
  EXPECT_EQ(common::ReadWholeNumber(glued), 12);
  EXPECT_EQ(common::ReadWholeNumber(glued), 0);
}

// A line feed ends a token as a blank does, but only a carriage return ends the line, and the two
// must not be mixed up when the rest of a line is skipped.
TEST_F(NumbersRead, ALoneLineFeedIsNoLineEnd) {
  // "1" ends at the line feed, but its line goes on to the carriage return, so 2 is skipped.
  tables::FileChars source("t.dat", "1\n2\r\n3\r4\r\n");
  EXPECT_EQ(common::ReadWholeNumber(source), 1);
  EXPECT_EQ(common::ReadWholeNumber(source), 3);  // a carriage return alone does end a line
  EXPECT_EQ(common::ReadWholeNumber(source), 4);
}

struct BadTokenCase {
  const char* text;
  bool real;
  const char* message;
};

TEST_F(NumbersRead, ABadTokenIsError106AtItsLine) {
  const std::vector<BadTokenCase> cases = {
      {"12abc\r\n",                  false, "Runtime error 106 at t.dat:1."},
      {"\r\n\r\n  1,000\r\n",        false, "Runtime error 106 at t.dat:3."},
      {"\r\n\r\n\r\nFirst item\r\n", true,  "Runtime error 106 at t.dat:4."},
      {"\n\n\n.\r\n",                true,  "Runtime error 106 at t.dat:1."}, // line feeds alone do not count lines
      {"\r\n1e64\r\n",               true,  "Runtime error 106 at t.dat:2."},
      {"\r\n4.0\r\n",                false, "Runtime error 106 at t.dat:2."},
  };
  for (const auto& c : cases) {
    // Each case needs a source of its own, since the line count starts at 1 with the source and
    // goes on with each read.
    tables::FileChars source("t.dat", c.text);
    const ProgramEnd end = ErrorOf([&] {
      if (c.real) {
        common::ReadRealNumber(source);
      } else {
        common::ReadWholeNumber(source);
      }
    });
    EXPECT_EQ(end.Status, 106) << c.text;
    EXPECT_EQ(end.Message, c.message) << c.text;
  }
}

TEST_F(NumbersRead, TellsWhereTheTokenStarted) {
  tables::FileChars source("t.dat", "\r\n\r\n7\r\n");
  std::string location;
  EXPECT_EQ(common::ReadWholeNumber(source, &location), 7);
  EXPECT_EQ(location, "t.dat:3");
}

class NumbersLineText : public testing::Fresh {};

// What goes beyond the length is dropped with its line: after "abc" the next call gives "next" and
// not "def". An empty line and the end of input both give "", so the text alone cannot tell them
// apart.
TEST_F(NumbersLineText, AtMostTheLengthThenTheNextLine) {
  tables::FileChars source("t.dat", "abcdef\r\nnext\r\n\r\n  lead\nfeed\r\nlast");
  EXPECT_EQ(common::ReadLineText(source, 3), "abc");
  EXPECT_EQ(common::ReadLineText(source, 50), "next");
  EXPECT_EQ(common::ReadLineText(source, 50), "");
  EXPECT_EQ(common::ReadLineText(source, 50), "  lead\nfeed");  // leading blanks kept, a lone LF is text
  EXPECT_EQ(common::ReadLineText(source, 50), "last");
  EXPECT_EQ(common::ReadLineText(source, 50), "");  // end of input
}

TEST_F(NumbersLineText, LinesAreCountedByCarriageReturns) {
  tables::FileChars source("t.dat", "a\r\nb\rc\nd\r\n");
  common::ReadLineText(source, 50);
  common::ReadLineText(source, 50);
  EXPECT_EQ(source.Location(), "t.dat:3");
  EXPECT_EQ(common::ReadLineText(source, 50), "c\nd");
  EXPECT_EQ(source.Location(), "t.dat:4");
}

struct RoundedCase {
  double value;
  int width;
  const char* expected;
};

class NumbersWriting : public testing::Fresh {};

// The width is a minimum, filled with blanks on the left: -12.5 in 5 becomes "-13" with two blanks
// before it, and 12345 in 3 stays whole. A negative number that rounds to 0 loses its minus.
TEST_F(NumbersWriting, FormatRoundedTakesHalvesAwayFromZero) {
  const std::vector<RoundedCase> cases = {
      {2.5,          0, "3"         },
      {-2.5,         0, "-3"        },
      {0.5,          0, "1"         },
      {-0.5,         0, "-1"        },
      {1.4999,       0, "1"         },
      {-0.4,         0, "0"         },
      {-0.4,         3, "  0"       },
      {0.0,          0, "0"         },
      {400.0,        7, "    400"   },
      {100.0,        4, " 100"      },
      {1000.0,       4, "1000"      },
      {12345.0,      3, "12345"     },
      {-12.5,        5, "  -13"     },
      {2147483647.0, 0, "2147483647"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::FormatRounded(c.value, c.width), c.expected) << c.value << " in " << c.width;
  }
}

TEST_F(NumbersWriting, RoundedFieldsWrittenInPlaceAgreeWithTheLibraryRounding) {
  // The value column rounds without the library; it must agree with round()
  // and printf on every kind of real: halves, the reals just beside them,
  // around 2^52 and 2^63, negative zero, and what is not a number.
  const auto reference = [](double value, int width) {
    char digits[400];
    // Adding 0.0 turns negative zero into plain zero; without it -0.4 would round to -0.0 and be
    // printed as "-0".
    std::snprintf(digits, sizeof digits, "%.0f", std::round(value) + 0.0);
    const std::string text = digits;
    // The difference is held at 0 or above before the cast, since a negative one would turn into a
    // huge count of blanks.
    return std::string(static_cast<std::size_t>(std::max(width - static_cast<int>(text.size()), 0)), ' ') + text;
  };
  // These break simple ways to round. Adding 0.5 to 0.49999999999999994 gives 1.0 in a double, so
  // cutting off the fraction would yield 1 instead of 0. 4503599627370495.5 is 2^52 - 0.5, the
  // last real that ends in a half, and -9.3e18 lies below the range of 64 signed bits.
  std::vector<double> values = {0.0,
                                -0.0,
                                0.49999999999999994,
                                -0.49999999999999994,
                                4503599627370495.5,
                                -4503599627370495.5,
                                4503599627370497.0,
                                9007199254740993.0,
                                9.2e18,
                                -9.3e18,
                                1e300,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  for (int k = -1200; k <= 1200; ++k) {
    const double half = k + 0.5;
    values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e9), k * 100.0 * 0.37});
  }
  // Every count of digits, a field just filled and just overfilled, zeros within.
  for (const double power : {10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e15, 1e16}) {
    values.insert(values.end(), {power - 1, power, power + 1, -power + 1, -power});
  }
  values.insert(values.end(), {12345678.0, 10203040.0, 7000000.0, 9876543.5, 80001.0});
  for (const double value : values) {
    for (const int width : {0, 1, 2, 5, 7, 8, 9, 16}) {
      // The field has no terminating zero to rely on: the text runs from its start to the returned
      // pointer. The 32 extra characters exceed the widest width used, 16.
      char field[common::MaxRoundedLength + 32];
      const char* end = common::WriteRoundedField(field, value, width);
      EXPECT_EQ(std::string(static_cast<const char*>(field), end), reference(value, width)) << value << " in " << width;
      EXPECT_EQ(common::FormatRounded(value, width), reference(value, width)) << value << " in " << width;
    }
  }
}

// The blanks go between the earlier text and the new one, so the "<" must stay in front. A width
// of 0 or below adds nothing.
TEST_F(NumbersWriting, PaddingKeepsLongerTextWholeAndWhatCameBefore) {
  const auto padded = [](std::string_view text, int width) {
    std::string out = "<";
    common::AppendPadded(out, text, width);
    return out;
  };
  EXPECT_EQ(padded("ab", 5), "<   ab");
  EXPECT_EQ(padded("abc", 3), "<abc");
  EXPECT_EQ(padded("abcdef", 3), "<abcdef");
  EXPECT_EQ(padded("", 2), "<  ");
  EXPECT_EQ(padded("x", 0), "<x");
  EXPECT_EQ(padded("x", -4), "<x");
}

// The limit applies to the rounded number: 2147483647.4 comes down to the largest 32-bit value and
// passes, while 2147483647.5 would become 2147483648 and ends with error 207. The text passed in
// names the place in the message.
TEST_F(NumbersWriting, RoundToWholeAndItsLimit) {
  EXPECT_EQ(common::RoundToWhole(2.5, "here"), 3);
  EXPECT_EQ(common::RoundToWhole(-2.5, "here"), -3);
  EXPECT_EQ(common::RoundToWhole(-0.4, "here"), 0);
  EXPECT_EQ(common::RoundToWhole(2147483647.4, "here"), 2147483647);
  EXPECT_EQ(common::RoundToWhole(-2147483647.4, "here"), -2147483647);
  for (const double value : {2147483647.5, -2147483648.5, 1e300}) {
    const ProgramEnd end = ErrorOf([&] { common::RoundToWhole(value, "here"); });
    EXPECT_EQ(end.Status, 207) << value;
    EXPECT_EQ(end.Message, "Runtime error 207 at here.") << value;
  }
}

TEST_F(NumbersWriting, AppendWholeHasNoBlanks) {
  std::string out = "n=";
  common::AppendWhole(out, -305);
  EXPECT_EQ(out, "n=-305");
}

// The smallest 64-bit number is among the values because its positive counterpart does not fit the
// type, so a writer cannot simply negate it.
TEST_F(NumbersWriting, WholeNumbersWrittenInPlaceAgreeWithTheLibrary) {
  // Every number below 20000 and each side of every power of ten, either sign,
  // where the pieces of digits change: the written length must be exact.
  std::vector<std::int64_t> values = {std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t n = 0; n < 20000; ++n) values.insert(values.end(), {n, -n});
  std::int64_t power = 1;
  // The loop stops at 18 because 10^18 still fits 64 signed bits, while 10^19 would overflow.
  for (int digits = 1; digits <= 18; ++digits) {
    power *= 10;
    for (const std::int64_t n : {power - 1, power, power + 1}) values.insert(values.end(), {n, -n});
  }
  for (const std::int64_t value : values) {
    // The longest number here has 19 digits and a minus, 20 characters, so 32 are enough.
    char written[32];
    const char* end = common::WriteWhole(written, value);
    ASSERT_EQ(std::string(static_cast<const char*>(written), end), std::to_string(value));
  }
}

}  // namespace
}  // namespace quorvane
