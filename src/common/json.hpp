#pragma once
// Pieces of JSON documents written by hand: they stream an item at a time, and
// the data file's text is code page 437.

#include <string>
#include <string_view>

namespace quorvane::common {

// A JSON string of 8-bit text: quotes, backslashes and control characters
// escaped, bytes 128-255 as their code page 437 characters in UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace quorvane::common
