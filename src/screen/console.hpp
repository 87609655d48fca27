#pragma once
// The console: an 80x25 buffer of cells with an active window, a cursor and the
// current colours. All console output goes through it; the terminal backend only
// shows the buffer, so everything here is testable without a terminal.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/sinks.hpp"

namespace quorvane::screen {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;

// The console's own colour numbers, the PC palette: 0-7 dark, 8-15 bright; a
// background takes 0-7 only. Not the terminal's numbering (there 1 is red): the
// terminal backend translates.
enum class PcColour : std::uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};

struct Cell {
  std::uint8_t Char = ' ';                                                   // code page 437
  std::uint8_t TextColour = static_cast<std::uint8_t>(PcColour::LightGrey);  // a PcColour's number
  std::uint8_t BackColour = static_cast<std::uint8_t>(PcColour::Black);
  bool Written = false;  // false until the program first draws the cell
};

// Blank screen, the full screen as the active window, light grey on black.
void ResetConsole();

// All coordinates are 1-based. A rectangle that is empty, starts at 0 or
// reaches beyond the screen is ignored.
void SetWindow(int left, int top, int right, int bottom);
void SetTextColour(PcColour colour);
void SetBackColour(PcColour colour);  // bright colours give their dark half
void ClearWindow();
// Relative to the active window; a position outside it is ignored.
void MoveCursor(int column, int row);
// Writes at the cursor and advances it, wrapping at the window's right edge and
// scrolling the window past its bottom row. The scroll is made when the next
// character or line end needs the row, so writing a window's bottom-right cell
// never scrolls it by itself.
void WriteChar(std::uint8_t ch);
void WriteText(std::string_view text);
void WriteLineEnd();
// text, then a line end.
void WriteLine(std::string_view text);
// Moves the cursor one cell back, to the end of the row above at the window's left edge.
void MoveCursorBack();

const Cell& CellAt(int column, int row);  // absolute screen position
std::string RowText(int row);             // the 80 characters of a screen row
int CursorColumn();                       // absolute screen position of the cursor
int CursorRow();
// Counts every change to the buffer, so a renderer can skip an unchanged screen.
std::uint64_t ChangeCount();

// The console as a report stream: text at the cursor in the active window.
class ConsoleSink final : public common::TextSink {
 public:
  void Write(std::string_view text) override;
  void WriteLineEnd() override;
};

}  // namespace quorvane::screen
