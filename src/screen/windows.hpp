#pragma once
// Framed text windows on the console.

#include <array>
#include <cstdint>

#include "screen/console.hpp"

namespace quorvane::screen {

// The set of FrameChars a window's frame is drawn with.
enum class FrameSet : std::uint8_t { Double = 1, Single = 2 };

// Written with designated initialisers, so an entry names what each number is;
// unless given, a window is black behind and framed by double lines.
struct WindowDef {
  std::uint8_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // frame corners, 1-based screen cells
  PcColour TextColour = PcColour::Black;        // text and frame
  PcColour BackColour = PcColour::Black;        // dark colours only
  FrameSet FrameStyle = FrameSet::Double;
};

// Code page 437: top-left, horizontal, top-right, vertical, bottom-left, bottom-right.
// clang-format off
inline constexpr std::uint8_t FrameChars[3][6] = {
    {},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
};
// clang-format on

extern std::array<WindowDef, 7> WindowTable;  // slots 1 to 6

// The windows in use; the other slots are never opened or selected.
inline constexpr int TitleWindow = 1;
inline constexpr int MainWindow = 2;  // the menu and the on-screen report
inline constexpr int PromptWindow = 4;

// Clears window n's rectangle, draws its frame and makes its interior active.
void OpenFramedWindow(int n);
// Makes window n's interior active in its colours and clears it; the frame stays.
void SelectWindow(int n);

}  // namespace quorvane::screen
