#pragma once
// Number and text writing: whole numbers, rounded reals and right-justified fields.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvane::common {

// Rounds to the nearest whole number, halves away from zero.
double RoundHalfAway(double value);

// Whether an already rounded value is a 32-bit whole number. A row value may be
// -2,147,483,648, the most negative one; a typed entry may not, so that a prompt
// refuses the same magnitude on either side of zero.
enum class WholeRange { Symmetric, Full };
bool FitsWhole32(double rounded, WholeRange range);

// The rounded value as a 32-bit whole number; error 207 at location when its
// magnitude is beyond 2,147,483,647.
std::int32_t RoundToWhole(double value, std::string_view location);

// Appends text with width minus its length blanks in front; longer text stays whole.
void AppendPadded(std::string& out, std::string_view text, int width);
// The same written at out, which has room for it; returns the end.
inline char* WritePadded(char* out, std::string_view text, int width) {
  const auto length = static_cast<int>(text.size());
  if (width > length) {
    std::memset(out, ' ', static_cast<std::size_t>(width - length));
    out += width - length;
  }
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// value rounded to no decimal places, without a decimal point, right-justified.
std::string FormatRounded(double value, int width);
void AppendRounded(std::string& out, double value, int width);

// value with exactly `decimals` digits after the point, rounded, never with an
// exponent, right-justified in width.
std::string FormatFixed(double value, int decimals, int width = 0);

// text with its first letter made a capital, for a sentence.
std::string Capitalised(std::string_view text);
// The longest text that WriteRounded gives: a sign and the 309 digits of the largest real.
inline constexpr std::size_t MaxRoundedLength = 320;
// value rounded to a whole number (halves away from zero) in decimal digits, no
// blanks, written at out; returns the end.
char* WriteRounded(char* out, double value);
// The same right-justified in a field of width characters (as AppendRounded);
// out has room for MaxRoundedLength + width characters, and up to 16 of them
// past the end may be overwritten.
char* WriteRoundedField(char* out, double value, int width);

// Appends a whole number in decimal digits, no blanks.
void AppendWhole(std::string& out, std::int64_t value);

// 0 to 999 as text, each in four characters: up to three digits, then how many.
inline constexpr auto SmallWholes = [] {
  std::array<std::array<char, 4>, 1000> wholes{};
  for (std::size_t n = 0; n < wholes.size(); ++n) {
    const std::size_t length = n >= 100 ? 3 : n >= 10 ? 2 : 1;
    for (std::size_t digit = length, rest = n; digit > 0; --digit, rest /= 10) {
      wholes[n][digit - 1] = static_cast<char>('0' + rest % 10);
    }
    wholes[n][3] = static_cast<char>(length);
  }
  return wholes;
}();

char* WriteLargeOrNegativeWhole(char* out, std::int64_t value);

// A whole number in decimal digits, no blanks, written at out, which has room
// for it and three characters more; returns the end. The small numbers of an
// item (its table, row and draws) are one copy from a table, without a call;
// the rest below 10^8 take their digits two at a time, without a loop.
inline char* WriteWhole(char* out, std::int64_t value) {
  if (value >= 0 && value < 1000) [[likely]] {
    const std::array<char, 4>& whole = SmallWholes[static_cast<std::size_t>(value)];
    std::memcpy(out, whole.data(), whole.size());
    return out + whole[3];
  }
  return WriteLargeOrNegativeWhole(out, value);
}

}  // namespace quorvane::common
