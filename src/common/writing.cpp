#include "common/writing.hpp"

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
  if (width > static_cast<int>(text.size())) out.append(static_cast<std::size_t>(width) - text.size(), ' ');
  out += text;
}

std::string FormatRounded(double value, int width) {
  std::string out;
  AppendRounded(out, value, width);
  return out;
}

void AppendRounded(std::string& out, double value, int width) {
  const double rounded = RoundHalfAway(value);
  char buffer[400];
  int length = 0;
  if (std::fabs(rounded) < 9.0e18) {
    length = static_cast<int>(std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(rounded)).ptr -
                              buffer);
  } else {
    length = std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
  }
  AppendPadded(out, std::string_view(buffer, static_cast<std::size_t>(length)), width);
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

void AppendWhole(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace quorvane::common
