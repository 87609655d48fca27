// Any text typed at "Which option?": the option conversion agrees with a plain
// reading of the rule (blanks, then a sign, then decimal or "$" and hex digits,
// within 16 signed bits), built here on std::from_chars.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/menu.hpp"

namespace {

std::optional<std::int16_t> Reference(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  std::int64_t magnitude = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (result.ptr != text.data() + text.size()) return std::nullopt;
  if (result.ec != std::errc{}) return std::nullopt;  // far beyond 16 bits anyway
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  // What the menu keeps of a typed line.
  const std::string text = std::string(reinterpret_cast<const char*>(data), size).substr(0, shell::OptionTextLength);
  if (shell::ConvertOptionText(text) != Reference(text)) __builtin_trap();
  return 0;
}
