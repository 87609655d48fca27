#pragma once
// Pieces of JSON documents written by hand: they stream an item at a time, and
// the data file's text is code page 437.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::common {

// A JSON string of 8-bit text: quotes, backslashes and control characters
// escaped, bytes 128-255 as their code page 437 characters in UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// The most that the JSON string of n bytes can take: quotes and six per byte.
constexpr std::size_t JsonStringRoom(std::size_t n) { return 2 + 6 * n; }
// The same written at out, which has JsonStringRoom(text.size()); returns the end.
char* WriteJsonString(char* out, std::string_view text);

}  // namespace quorvane::common
