/*
 * Opens and reselects the framed windows that WindowTable describes. Both leave the active window
 * one cell inside the frame, so corners at columns 1 and 80 give text columns 2 to 79. Reselecting
 * draws no frame, so the window must have been opened before.
 */
#include "screen/windows.hpp"

#include "screen/console.hpp"

namespace quorvane::screen {

std::array<WindowDef, 7> WindowTable{};

namespace {

// These values index a row of FrameChars, so their order must match its columns.
enum FramePart { TopLeft, Horizontal, TopRight, Vertical, BottomLeft, BottomRight };

void WriteEdge(const WindowDef& w, const std::uint8_t* chars, int y, FramePart left, FramePart right) {
  MoveCursor(w.X1, y);
  WriteChar(chars[left]);
  for (int x = w.X1 + 1; x <= w.X2 - 1; ++x) WriteChar(chars[Horizontal]);
  WriteChar(chars[right]);
}

}  // namespace

void OpenFramedWindow(int n) {
  const WindowDef& w = WindowTable[static_cast<std::size_t>(n)];
  const std::uint8_t* chars = FrameChars[static_cast<std::size_t>(w.FrameStyle)];
  SetWindow(w.X1, w.Y1, w.X2, w.Y2);
  SetTextColour(w.TextColour);
  SetBackColour(w.BackColour);
  ClearWindow();
  // The table's corners are screen cells, so the frame is drawn with the whole screen active.
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  WriteEdge(w, chars, w.Y1, TopLeft, TopRight);
  for (int y = w.Y1 + 1; y <= w.Y2 - 1; ++y) {
    MoveCursor(w.X1, y);
    WriteChar(chars[Vertical]);
    MoveCursor(w.X2, y);
    WriteChar(chars[Vertical]);
  }
  WriteEdge(w, chars, w.Y2, BottomLeft, BottomRight);
  SetWindow(w.X1 + 1, w.Y1 + 1, w.X2 - 1, w.Y2 - 1);
}

void SelectWindow(int n) {
  const WindowDef& w = WindowTable[static_cast<std::size_t>(n)];
  SetWindow(w.X1 + 1, w.Y1 + 1, w.X2 - 1, w.Y2 - 1);
  SetTextColour(w.TextColour);
  SetBackColour(w.BackColour);
  ClearWindow();
}

}  // namespace quorvane::screen
