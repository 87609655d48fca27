#pragma once
// The number reader shared by the keyboard prompts and the data-file reader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::common {

inline constexpr int EndOfInput = -1;
inline constexpr int CtrlZ = 26;  // counts as the end of the input
// The longest number token kept; a longer one is of the wrong form. It bounds the
// memory a token takes whatever the input holds.
inline constexpr std::size_t MaxTokenLength = 4096;

// A stream of 8-bit characters read a token or a line at a time.
class CharSource {
 public:
  virtual ~CharSource() = default;
  virtual int Peek() = 0;  // the next character (0-255) or EndOfInput
  virtual int Get() = 0;
  // Skips everything up to and including the next line end.
  virtual void SkipLine() = 0;
  // Where the reader stands, for a run-time error report.
  virtual std::string Location() const = 0;
};

// Token forms; both reject anything else.
// Whole: optional sign, then decimal digits or "$" and hex digits, within 32 signed bits.
std::optional<std::int32_t> ParseWholeNumber(std::string_view token);
// Real: optional sign, digits with optional point and fraction (one digit at least),
// optional exponent "E"/"e" with a whole number from -63 to 63.
std::optional<double> ParseRealNumber(std::string_view token);

// Both readers skip characters 0-32 before the token, give 0 at the end of the input,
// raise error 106 for a token of the wrong form and skip the rest of the token's line.
// tokenLocation, if given, receives where the token started.
std::int32_t ReadWholeNumber(CharSource& source, std::string* tokenLocation = nullptr);
double ReadRealNumber(CharSource& source, std::string* tokenLocation = nullptr);

// A number token as it stood, for the table author's reports.
struct NumberToken {
  std::string Location;  // where it started
  std::string Text;      // empty at the end of the input
};

// The same readers, telling the token; error 106 for a token of the wrong form
// carries the detail "LOCATION: EXPECTED; found "TOKEN"".
std::int32_t ReadWholeNumber(CharSource& source, NumberToken& token, std::string_view expected);
double ReadRealNumber(CharSource& source, NumberToken& token, std::string_view expected);

// text in double quotes on one line of plain ASCII: a quote or backslash with a
// backslash before it, a control or 8-bit character as \xNN, and a long text cut
// with "..." after it.
std::string QuotedText(std::string_view text);

// The characters up to the line end, at most maxLength of them; then the next line.
// fullLength, if given, receives the line's length before the cut.
std::string ReadLineText(CharSource& source, std::size_t maxLength, std::size_t* fullLength = nullptr);

}  // namespace quorvane::common
