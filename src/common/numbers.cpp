/*
 * Reads numbers and lines of text from a character source and parses numbers without regard to the
 * locale. ReadWholeNumber and ReadRealNumber share ReadNumber, which takes one token, hands it to
 * the matching parser, raises an error at the token's location if the parser refuses it, and
 * otherwise drops the rest of the line. The parsers work on text alone and report a bad form as an
 * empty optional, so they can be used without a source.
 */
#include "common/numbers.hpp"

#include <charconv>
#include <limits>

#include "common/quoting.hpp"
#include "common/runtime_error.hpp"

namespace quorvane::common {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Skips blanks and line ends; returns the token and where it started. Past
// MaxTokenLength the characters are read but not kept, and the token is marked
// too long (one character more, which no form allows).
std::string ReadToken(CharSource& source, std::string& location, bool& tooLong) {
  while (source.Peek() != EndOfInput && source.Peek() <= 32) source.Get();
  // Taken after the blanks and before the first character is read, so an error points at the token
  // itself.
  location = source.Location();
  std::string token;
  tooLong = false;
  while (source.Peek() != EndOfInput && source.Peek() > 32) {
    const int c = source.Get();
    if (token.size() < MaxTokenLength) {
      token.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  return token;
}

}  // namespace

// Takes an optional sign, then decimal digits, or "$" and hex digits: "-$1F" gives -31. A sign or
// "$" with nothing after it is refused.
std::optional<std::int32_t> ParseWholeNumber(std::string_view token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < token.size() && token[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == token.size()) return std::nullopt;
  // 2147483648, the magnitude of the lowest 32-bit value. Checking against it after each digit
  // keeps the 64-bit magnitude from overflowing, however long the token.
  constexpr std::int64_t Limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    const int digit = base == 16 ? HexDigit(token[i]) : (IsDigit(token[i]) ? token[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > Limit) return std::nullopt;
  }
  // "-2147483648" fits, "2147483648" does not.
  if (!negative && magnitude == Limit) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<double> ParseRealNumber(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  const std::size_t mantissaStart = i;
  int digits = 0;
  while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
  }
  // At least one digit is needed on either side of the point: ".5" and "5." pass, "." and "e5" do
  // not.
  if (digits == 0) return std::nullopt;
  const std::size_t mantissaEnd = i;
  int exponent = 0;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negativeExponent = token[i++] == '-';
    if (i == token.size()) return std::nullopt;
    for (; i < token.size(); ++i) {
      if (!IsDigit(token[i])) return std::nullopt;
      exponent = exponent * 10 + (token[i] - '0');
      // Checked at each digit, so a long exponent cannot overflow the int. "1e63" passes and
      // "1e64" is refused, with either sign.
      if (exponent > 63) return std::nullopt;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (i != token.size()) return std::nullopt;

  // Rebuilt without the sign and in a form from_chars takes whatever the locale.
  std::string text(token.substr(mantissaStart, mantissaEnd - mantissaStart));
  // For "-.5e2" the mantissa ".5" becomes "0.5", the text "0.5e2" and the value 50; the sign comes
  // back at the return.
  if (text.front() == '.') text.insert(text.begin(), '0');
  if (text.back() == '.') text.pop_back();
  text += 'e' + std::to_string(exponent);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ptr != text.data() + text.size()) return std::nullopt;
  if (result.ec == std::errc::result_out_of_range) {
    // A well-formed number beyond a double's range: with the exponent within 63,
    // it is huge when a digit before the point is not 0, and tiny otherwise.
    const std::size_t point = text.find_first_of(".e");
    // A 1 with 400 zeros after it has its first nonzero digit before the point, so it becomes
    // infinity. When that digit comes after the point, the number is too small and becomes 0.
    const bool huge = text.find_first_not_of('0') < point;
    value = huge ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc{}) {
    return std::nullopt;
  }
  return token.front() == '-' ? -value : value;
}

namespace {

// One token by the given parser: 0 at the end of the input, error 106 for a bad form.
template <typename Number>
Number ReadNumber(CharSource& source, std::optional<Number> (*parse)(std::string_view), NumberToken& token,
                  std::string_view expected) {
  bool tooLong = false;
  token.Text = ReadToken(source, token.Location, tooLong);
  Number value = 0;
  // Blanks and line ends were skipped, so an empty token can only mean the end of the input, and
  // the value stays 0.
  if (!token.Text.empty()) {
    const auto parsed = tooLong ? std::nullopt : parse(token.Text);
    if (!parsed) {
      std::string detail;
      if (!expected.empty())
        detail = Escaped(token.Location) + ": " + std::string(expected) + "; found " + QuotedText(token.Text);
      // The dereference below relies on this call not returning.
      RaiseRuntimeError(InvalidNumberError, token.Location, std::move(detail));
    }
    value = *parsed;
  }
  source.SkipLine();
  return value;
}

}  // namespace

// The token is filled in before it is parsed, so the caller has its text and location even when
// the error is raised.
std::int32_t ReadWholeNumber(CharSource& source, NumberToken& token, std::string_view expected) {
  return ReadNumber(source, ParseWholeNumber, token, expected);
}

double ReadRealNumber(CharSource& source, NumberToken& token, std::string_view expected) {
  return ReadNumber(source, ParseRealNumber, token, expected);
}

// With no expected text, an error carries an empty detail. The location is handed over only after
// a successful read; on an error the caller's string is untouched.
std::int32_t ReadWholeNumber(CharSource& source, std::string* tokenLocation) {
  NumberToken token;
  const std::int32_t value = ReadWholeNumber(source, token, {});
  if (tokenLocation != nullptr) *tokenLocation = std::move(token.Location);
  return value;
}

double ReadRealNumber(CharSource& source, std::string* tokenLocation) {
  NumberToken token;
  const double value = ReadRealNumber(source, token, {});
  if (tokenLocation != nullptr) *tokenLocation = std::move(token.Location);
  return value;
}

// The limit counts bytes of the text, not of the result, so 40 control bytes still show as 160
// characters. The dots stand outside the closing quote, where they cannot be taken for part of the
// text.
std::string QuotedText(std::string_view text) {
  constexpr std::size_t MaxShown = 40;
  constexpr char Hex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size() && i < MaxShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      quoted += static_cast<char>(c);
    } else {
      quoted += "\\x";
      quoted += Hex[c >> 4];
      quoted += Hex[c & 15];
    }
  }
  quoted += '"';
  if (text.size() > MaxShown) quoted += "...";
  return quoted;
}

// Only a carriage return or the end of the input ends the text; a line feed before that is kept as
// a character. With a maxLength of 5, a line of 8 characters gives the first 5 and a fullLength of
// 8.
std::string ReadLineText(CharSource& source, std::size_t maxLength, std::size_t* fullLength) {
  std::string text;
  while (text.size() < maxLength && source.Peek() != EndOfInput && source.Peek() != '\r') {
    text.push_back(static_cast<char>(source.Get()));
  }
  if (fullLength != nullptr) {
    *fullLength = text.size();
    for (; source.Peek() != EndOfInput && source.Peek() != '\r'; source.Get()) ++*fullLength;
  }
  source.SkipLine();
  return text;
}

}  // namespace quorvane::common
