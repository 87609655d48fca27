#include "common/writing.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/runtime_error.hpp"

namespace quorvane::common {

double RoundHalfAway(double value) { return std::round(value) + 0.0; }  // + 0.0 drops a negative zero

bool FitsWhole32(double rounded, WholeRange range) {
  const double lowest = range == WholeRange::Full ? -2147483648.0 : -2147483647.0;
  return rounded >= lowest && rounded <= 2147483647.0;  // false for NaN too
}

std::int32_t RoundToWhole(double value, std::string_view location) {
  const double rounded = RoundHalfAway(value);
  if (!FitsWhole32(rounded, WholeRange::Symmetric)) RaiseRuntimeError(InvalidRealError, location);
  return static_cast<std::int32_t>(rounded);
}

void AppendPadded(std::string& out, std::string_view text, int width) {
  const std::size_t start = out.size();
  out.resize(start + std::max(text.size(), static_cast<std::size_t>(std::max(width, 0))));
  WritePadded(out.data() + start, text, width);
}

std::string FormatRounded(double value, int width) {
  std::string out;
  AppendRounded(out, value, width);
  return out;
}

void AppendRounded(std::string& out, double value, int width) {
  char buffer[MaxRoundedLength];
  const char* end = WriteRounded(buffer, value);
  AppendPadded(out, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), width);
}

namespace {

// Below 2^52 the whole part and the fraction of a real are exact, so halves
// round away from zero exactly as RoundHalfAway does, without a library call.
constexpr double ExactlySplit = 4503599627370496.0;  // 2^52; from here on every real is whole

bool IsSplitExactly(double value) { return value > -ExactlySplit && value < ExactlySplit; }

std::int64_t RoundedBelowSplit(double value) {
  const auto whole = static_cast<std::int64_t>(value);
  const double fraction = value - static_cast<double>(whole);
  // Without branches: the fraction of a value is no pattern to predict.
  return whole + static_cast<std::int64_t>(fraction >= 0.5) - static_cast<std::int64_t>(fraction <= -0.5);
}

}  // namespace

char* WriteRounded(char* out, double value) {
  if (IsSplitExactly(value)) return WriteWhole(out, RoundedBelowSplit(value));
  const double rounded = RoundHalfAway(value);
  if (std::fabs(rounded) < 9.0e18)
    return std::to_chars(out, out + MaxRoundedLength, static_cast<std::int64_t>(rounded)).ptr;
  return out + std::snprintf(out, MaxRoundedLength, "%.0f", rounded);
}

namespace {

// The field of a value that is not split exactly or does not fit, made in a buffer
// first. Apart from WriteRoundedField, so that its common path has no array on its
// stack and so no stack-protector check (the package is built with
// -fstack-protector-strong).
[[gnu::noinline]] char* WriteRoundedFieldThroughCopy(char* out, double value, int width) {
  char buffer[MaxRoundedLength];
  const char* end = WriteRounded(buffer, value);
  return WritePadded(out, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), width);
}

}  // namespace

// "00" to "99", each pair of digits at twice its number.
constexpr auto DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

namespace {

// The eight decimal digits of n (below 10^8) as characters, the first digit in
// the lowest byte (first in memory), leading zeros as blanks but for the last
// digit: the halves, pairs and digits split in parallel lanes of one word, so
// that no digit takes a division or a branch of its own.
std::uint64_t EightDigitsField(std::uint32_t n) {
  // abcdefgh: abcd in the low 32 bits, efgh in the high.
  std::uint64_t x = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
  // ab, cd in 16-bit lanes; a value below 10^4 times 10486, shifted by 20, is it / 100.
  std::uint64_t high = ((x * 10486) >> 20) & 0x0000007F0000007Full;
  x = high | ((x - high * 100) << 16);
  // a, b in bytes; below 100, times 103 shifted by 10 is / 10.
  high = ((x * 103) >> 10) & 0x000F000F000F000Full;
  x = high | ((x - high * 10) << 8);
  // Leading zeros: the bytes before the first that is not 0, the last digit kept.
  const std::uint64_t nonzero = ((x + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull) | (0x80ull << 56);
  const int leading = __builtin_ctzll(nonzero) / 8;
  // '0' is 0x30 and a blank 0x20.
  return (x + 0x3030303030303030ull) - (((std::uint64_t{1} << (8 * leading)) - 1) & 0x1010101010101010ull);
}

}  // namespace

char* WriteRoundedField(char* out, double value, int width) {
  static constexpr auto Powers = [] {
    std::array<std::uint64_t, 17> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
  }();
  if (IsSplitExactly(value) && width >= 1 && width <= 16) {
    const std::int64_t whole = RoundedBelowSplit(value);
    if (width <= 8 && whole >= 0 && static_cast<std::uint64_t>(whole) < Powers[static_cast<std::size_t>(width)]) {
      // The value column: its field's eight characters made at once, the last
      // width of them kept (the rest are leading blanks).
      const std::uint64_t field = EightDigitsField(static_cast<std::uint32_t>(whole)) >> (8 * (8 - width));
      std::memcpy(out, &field, 8);
      return out + width;
    }
    std::uint64_t magnitude = whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    const int digitsRoom = whole < 0 ? width - 1 : width;
    if (magnitude < Powers[static_cast<std::size_t>(digitsRoom)]) {
      // It fits the field: blanks in one piece, then the digits from the right,
      // two at a time.
      std::memcpy(out, "                ", 16);
      char* digit = out + width;
      for (; magnitude >= 100; magnitude /= 100) {
        digit -= 2;
        std::memcpy(digit, DigitPairs.data() + 2 * (magnitude % 100), 2);
      }
      if (magnitude >= 10) {
        digit -= 2;
        std::memcpy(digit, DigitPairs.data() + 2 * magnitude, 2);
      } else {
        *--digit = static_cast<char>('0' + magnitude);
      }
      if (whole < 0) *--digit = '-';
      return out + width;
    }
  }
  return WriteRoundedFieldThroughCopy(out, value, width);
}

std::string FormatFixed(double value, int decimals, int width) {
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string digits(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(digits.data(), digits.size(), "%.*f", decimals, value);
  digits.pop_back();
  std::string out;
  AppendPadded(out, digits, width);
  return out;
}

std::string Capitalised(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

namespace {

// 0 to 9999 in as many digits as it takes, two at a time; out has room for one
// character more.
char* WriteBelow10000(char* out, std::uint32_t value) {
  const std::uint32_t high = value / 100, low = value % 100;
  if (high == 0) {
    // "07" from the digit's place, of which the length keeps one digit.
    const bool two = low >= 10;
    std::memcpy(out, DigitPairs.data() + 2 * low + (two ? 0 : 1), 2);
    return out + 1 + (two ? 1 : 0);
  }
  const bool four = high >= 10;
  std::memcpy(out, DigitPairs.data() + 2 * high + (four ? 0 : 1), 2);
  out += 1 + (four ? 1 : 0);
  std::memcpy(out, DigitPairs.data() + 2 * low, 2);
  return out + 2;
}

}  // namespace

char* WriteLargeOrNegativeWhole(char* out, std::int64_t value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0 - magnitude;
  }
  if (magnitude < 10000) return WriteBelow10000(out, static_cast<std::uint32_t>(magnitude));
  if (magnitude < 100000000) {
    const auto low = static_cast<std::uint32_t>(magnitude % 10000);
    out = WriteBelow10000(out, static_cast<std::uint32_t>(magnitude / 10000));
    std::memcpy(out, DigitPairs.data() + 2 * (low / 100), 2);
    std::memcpy(out + 2, DigitPairs.data() + 2 * (low % 100), 2);
    return out + 4;
  }
  return std::to_chars(out, out + 20, magnitude).ptr;
}

void AppendWhole(std::string& out, std::int64_t value) {
  char buffer[24];
  out.append(buffer, WriteWhole(buffer, value));
}

}  // namespace quorvane::common
