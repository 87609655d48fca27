#pragma once
// Code page 437, the character set of the data file and the frames.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::common {

extern const std::array<char32_t, 256> Cp437ToUnicode;

// What a terminal without Unicode shows for a byte: ASCII as it is, line-drawing
// characters as + - |, anything else as "?".
char Cp437Fallback(std::uint8_t ch);

// Appends 8-bit text as UTF-8: bytes 128-255 as the code page 437 characters
// they stand for, everything below 128 as it is.
void AppendCp437AsUtf8(std::string& out, std::string_view text);
// The same for one byte, written at out (room for 3); returns the end.
char* WriteCp437AsUtf8(char* out, std::uint8_t byte);

}  // namespace quorvane::common
