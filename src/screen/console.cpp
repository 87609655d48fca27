/*
 * Keeps the screen as a grid of cells in memory and draws into it through one active window.
 * Report text passes from ConsoleSink through WriteText to WriteChar, which stores a cell in the
 * current colours and moves the cursor. A wrap may leave the cursor one row below the window, and
 * the next character or line end settles that with a scroll.
 */
#include "screen/console.hpp"

#include <algorithm>
#include <array>

namespace quorvane::screen {
namespace {

struct Rect {
  int Left, Top, Right, Bottom;
};

std::array<std::array<Cell, ScreenColumns + 1>, ScreenRows + 1> Cells;  // 1-based
Rect Active{1, 1, ScreenColumns, ScreenRows};
int CursorX = 1, CursorY = 1;  // absolute; CursorY may stand one below Active.Bottom
constexpr Cell Start{};
std::uint8_t TextColour = Start.TextColour, BackColour = Start.BackColour;
std::uint64_t Changes = 0;

Cell Blank() { return Cell{' ', TextColour, BackColour, true}; }

// Copying from the top down reads each row before it is overwritten; a one-row window is just
// blanked.
void ScrollActiveUp() {
  for (int y = Active.Top; y < Active.Bottom; ++y) {
    for (int x = Active.Left; x <= Active.Right; ++x) Cells[y][x] = Cells[y + 1][x];
  }
  for (int x = Active.Left; x <= Active.Right; ++x) Cells[Active.Bottom][x] = Blank();
  ++Changes;
}

// A wrap or line end past the bottom row scrolls only when the row is needed.
void MakeRowForCursor() {
  if (CursorY > Active.Bottom) {
    ScrollActiveUp();
    CursorY = Active.Bottom;
  }
}

}  // namespace

void ResetConsole() {
  TextColour = Start.TextColour;
  BackColour = Start.BackColour;
  for (auto& row : Cells) row.fill(Cell{});
  Active = {1, 1, ScreenColumns, ScreenRows};
  CursorX = CursorY = 1;
  // Counted on, not zeroed, so that a renderer comparing counts notices the reset.
  ++Changes;
}

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || left > right || top > bottom || right > ScreenColumns || bottom > ScreenRows) return;
  Active = {left, top, right, bottom};
  CursorX = left;
  CursorY = top;
}

void SetTextColour(PcColour colour) { TextColour = static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0x0F); }

// The mask drops the brightness bit: Yellow, 14, becomes 6, Brown.
void SetBackColour(PcColour colour) { BackColour = static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0x07); }

void ClearWindow() {
  for (int y = Active.Top; y <= Active.Bottom; ++y) {
    for (int x = Active.Left; x <= Active.Right; ++x) Cells[y][x] = Blank();
  }
  CursorX = Active.Left;
  CursorY = Active.Top;
  ++Changes;
}

void MoveCursor(int column, int row) {
  const int x = Active.Left + column - 1;
  const int y = Active.Top + row - 1;
  if (column < 1 || row < 1 || x > Active.Right || y > Active.Bottom) return;
  CursorX = x;
  CursorY = y;
}

void WriteChar(std::uint8_t ch) {
  // Has to come before the store: after a wrap on row 25 CursorY is 26, outside Cells.
  MakeRowForCursor();
  Cells[CursorY][CursorX] = Cell{ch, TextColour, BackColour, true};
  ++Changes;
  if (++CursorX > Active.Right) {
    CursorX = Active.Left;
    ++CursorY;
  }
}

void WriteText(std::string_view text) {
  for (const char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void WriteLineEnd() {
  // Settles a waiting wrap first, so a line end after a full bottom row scrolls twice and leaves
  // an empty row.
  MakeRowForCursor();
  CursorX = Active.Left;
  ++CursorY;
  MakeRowForCursor();
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteLineEnd();
}

void MoveCursorBack() {
  // With a wrap waiting, the last character stands in the bottom-right cell, so stepping back
  // needs no scroll.
  if (CursorY > Active.Bottom) {
    CursorY = Active.Bottom;
    CursorX = Active.Right;
  } else if (CursorX > Active.Left) {
    --CursorX;
  } else if (CursorY > Active.Top) {
    --CursorY;
    CursorX = Active.Right;
  }
}

const Cell& CellAt(int column, int row) { return Cells[row][column]; }

std::string RowText(int row) {
  std::string text;
  for (int x = 1; x <= ScreenColumns; ++x) text.push_back(static_cast<char>(Cells[row][x].Char));
  return text;
}

int CursorColumn() { return CursorX; }

int CursorRow() { return std::min(CursorY, Active.Bottom); }

std::uint64_t ChangeCount() { return Changes; }

void ConsoleSink::Write(std::string_view text) { WriteText(text); }

// Qualified, because the bare name would find this method and recurse without end.
void ConsoleSink::WriteLineEnd() { screen::WriteLineEnd(); }

}  // namespace quorvane::screen
