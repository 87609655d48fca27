#pragma once
// Code page 437, the character set of the data file and the frames.

#include <array>
#include <cstdint>

namespace quorvane::screen {

extern const std::array<char32_t, 256> Cp437ToUnicode;

// What a terminal without Unicode shows for a byte: ASCII as it is, line-drawing
// characters as + - |, anything else as "?".
char Cp437Fallback(std::uint8_t ch);

}  // namespace quorvane::screen
