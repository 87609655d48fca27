#pragma once
// Framed text windows on the console.

#include <array>
#include <cstdint>

namespace quorvane::screen {

struct WindowDef {
  std::uint8_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // frame corners, 1-based screen cells
  std::uint8_t TextColour = 0;                  // PC palette 0-15
  std::uint8_t BackColour = 0;                  // PC palette 0-7
  std::uint8_t FrameStyle = 1;                  // 1 double line, 2 single line
};

// Code page 437: top-left, horizontal, top-right, vertical, bottom-left, bottom-right.
inline constexpr std::uint8_t FrameChars[3][6] = {
    {    },
    {  0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    { 0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
};

extern std::array<WindowDef, 7> WindowTable;  // slots 1 to 6

// Clears window n's rectangle, draws its frame and makes its interior active.
void OpenFramedWindow(int n);
// Makes window n's interior active in its colours and clears it; the frame stays.
void SelectWindow(int n);

}  // namespace quorvane::screen
