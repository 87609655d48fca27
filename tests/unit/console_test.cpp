// The console model, the framed windows and keyboard line reading, checked on
// the in-memory screen cell by cell.

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

#include <iconv.h>

#include "common/cp437.hpp"
#include "screen/console.hpp"
#include "screen/key_decoder.hpp"
#include "screen/keyboard.hpp"
#include "screen/windows.hpp"
#include "screen_picture.hpp"
#include "shell/menu.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using screen::CellAt;
using screen::PcColour;
using screen::RowText;

constexpr std::uint8_t TopLeft = 0xC9, Horizontal = 0xCD, TopRight = 0xBB, Vertical = 0xBA, BottomLeft = 0xC8,
                       BottomRight = 0xBC;

using testing::Interior;
using testing::Padded;

// Every cell of the screen, to compare regions before and after.
std::vector<screen::Cell> Snapshot() {
  std::vector<screen::Cell> cells;
  for (int y = 1; y <= screen::ScreenRows; ++y) {
    for (int x = 1; x <= screen::ScreenColumns; ++x) cells.push_back(CellAt(x, y));
  }
  return cells;
}

bool SameCell(const screen::Cell& a, const screen::Cell& b) {
  return a.Char == b.Char && a.TextColour == b.TextColour && a.BackColour == b.BackColour && a.Written == b.Written;
}

// True when every cell outside columns left-right of rows top-bottom is as in before.
bool UnchangedOutside(const std::vector<screen::Cell>& before, int left, int top, int right, int bottom) {
  for (int y = 1; y <= screen::ScreenRows; ++y) {
    for (int x = 1; x <= screen::ScreenColumns; ++x) {
      if (x >= left && x <= right && y >= top && y <= bottom) continue;
      if (!SameCell(before[static_cast<std::size_t>((y - 1) * 80 + x - 1)], CellAt(x, y))) {
        ADD_FAILURE() << "cell " << x << "," << y << " changed";
        return false;
      }
    }
  }
  return true;
}

void ExpectFrame(int x1, int y1, int x2, int y2, int colour) {
  const auto expect = [&](int x, int y, std::uint8_t ch) {
    EXPECT_EQ(CellAt(x, y).Char, ch) << "cell " << x << "," << y;
    EXPECT_EQ(CellAt(x, y).TextColour, colour) << "cell " << x << "," << y;
    EXPECT_EQ(CellAt(x, y).BackColour, 0) << "cell " << x << "," << y;
  };
  expect(x1, y1, TopLeft);
  expect(x2, y1, TopRight);
  expect(x1, y2, BottomLeft);
  expect(x2, y2, BottomRight);
  for (int x = x1 + 1; x < x2; ++x) {
    expect(x, y1, Horizontal);
    expect(x, y2, Horizontal);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    expect(x1, y, Vertical);
    expect(x2, y, Vertical);
  }
}

class ConsoleModel : public testing::Fresh {};

TEST_F(ConsoleModel, StartUpDrawsThreeFramesInTheirColours) {
  shell::SetUpScreen();
  ExpectFrame(1, 1, 80, 4, 3);
  ExpectFrame(1, 5, 80, 20, 2);
  ExpectFrame(1, 21, 80, 24, 5);
  // The title stands in window 1 in cyan; the interiors of 2 and 4 are blank.
  EXPECT_NE(Interior(2), Padded(""));
  EXPECT_EQ(CellAt(2, 2).TextColour, 3);
  EXPECT_EQ(Interior(3), Padded(""));
  for (int y = 6; y <= 19; ++y) EXPECT_EQ(Interior(y), Padded("")) << y;
  EXPECT_EQ(Interior(22), Padded(""));
  EXPECT_EQ(Interior(23), Padded(""));
  // Row 25 is never drawn.
  for (int x = 1; x <= 80; ++x) EXPECT_FALSE(CellAt(x, 25).Written) << x;
  // Window 4's interior is active in its colours, cursor at its top-left.
  EXPECT_EQ(screen::CursorColumn(), 2);
  EXPECT_EQ(screen::CursorRow(), 22);
  screen::WriteChar('x');
  EXPECT_EQ(CellAt(2, 22).Char, 'x');
  EXPECT_EQ(CellAt(2, 22).TextColour, 5);
  EXPECT_EQ(CellAt(2, 22).BackColour, 0);
}

TEST_F(ConsoleModel, TheFirstMenuScreenAsAPicture) {
  shell::SetUpScreen();
  shell::ShowMenu();
  const testing::Picture text = {
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║ Quorvane - random magic treasure for the referee's table                     ║",
      "║                                                                              ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║ < 1>  Include potions as a possibility?             (Yes)                    ║",
      "║ < 2>  Include scrolls as an option?                 (Yes)                    ║",
      "║ < 3>  Include rings as an option?                   (Yes)                    ║",
      "║ < 4>  Include rods, staves & wands as an option?    (Yes)                    ║",
      "║ < 5>  Include miscellaneous magic as an option?     (Yes)                    ║",
      "║ < 6>  Include armor & shields as an option?         (Yes)                    ║",
      "║ < 7>  Include swords as an option?                  (Yes)                    ║",
      "║ < 8>  Include miscellaneous weapons as an option?   (Yes)                    ║",
      "║ < 9>  Print gold piece value?                       (Yes)                    ║",
      "║ <10>  Change device to print to.                    (Printer)                ║",
      "║ <11>  Change magic item value modifier.             ( 100%)                  ║",
      "║ <12>  Print out a specified number of magic items.                           ║",
      "║ <13>  Print treasure up to a maximum G.P. value.                             ║",
      "║ <14>  Exit.                                                                  ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║                                                                              ║",
      "║                                                                              ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
      "                                                                                ",
  };
  // Each window's frame and interior in its colour; row 25 never drawn.
  const testing::Picture colours = {
      "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
      "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
      "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
      "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
      "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
      "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
      "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
      "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
      "................................................................................",
  };
  EXPECT_EQ(testing::ScreenText(), text);
  EXPECT_EQ(testing::ScreenColours(), colours);
}

TEST_F(ConsoleModel, TextWrapsAtTheInteriorsRightEdge) {
  shell::SetUpScreen();
  screen::SelectWindow(2);
  screen::WriteText(std::string(78, 'a') + "b");
  EXPECT_EQ(Interior(6), std::string(78, 'a'));
  EXPECT_EQ(CellAt(79, 6).Char, 'a');
  EXPECT_EQ(CellAt(80, 6).Char, Vertical);
  EXPECT_EQ(CellAt(2, 7).Char, 'b');
  EXPECT_EQ(CellAt(1, 7).Char, Vertical);
  EXPECT_EQ(screen::CursorColumn(), 3);
  EXPECT_EQ(screen::CursorRow(), 7);
}

TEST_F(ConsoleModel, ScrollingMovesOnlyTheActiveWindow) {
  shell::SetUpScreen();
  screen::SelectWindow(4);
  screen::WriteText("prompt text");
  const auto before = Snapshot();
  screen::SelectWindow(2);
  for (int i = 1; i <= 16; ++i) {
    screen::WriteText("line " + std::to_string(i));
    if (i < 16) screen::WriteLineEnd();
  }
  // Two rows scrolled out: lines 3 to 16 fill rows 6 to 19.
  for (int y = 6; y <= 19; ++y) EXPECT_EQ(Interior(y), Padded("line " + std::to_string(y - 3))) << y;
  EXPECT_TRUE(UnchangedOutside(before, 2, 6, 79, 19));
  EXPECT_EQ(Interior(22), Padded("prompt text"));
}

TEST_F(ConsoleModel, WrappingPastTheBottomRowScrollsTheWindow) {
  shell::SetUpScreen();
  screen::SelectWindow(4);
  const auto before = Snapshot();
  screen::WriteText(std::string(78, '1') + std::string(78, '2') + "3");
  EXPECT_EQ(Interior(22), std::string(78, '2'));
  EXPECT_EQ(Interior(23), Padded("3"));
  EXPECT_TRUE(UnchangedOutside(before, 2, 22, 79, 23));
}

TEST_F(ConsoleModel, TheBottomRightCellDoesNotScroll) {
  screen::MoveCursor(1, 1);
  screen::WriteText("top");
  screen::MoveCursor(80, 25);
  screen::WriteChar('Z');
  EXPECT_EQ(CellAt(80, 25).Char, 'Z');
  EXPECT_EQ(RowText(1).substr(0, 3), "top");
  EXPECT_EQ(RowText(24), std::string(80, ' '));

  // The same for a window's last cell: the menu's fourteenth line ends there.
  shell::SetUpScreen();
  EXPECT_EQ(CellAt(80, 24).Char, BottomRight);
  EXPECT_EQ(CellAt(1, 1).Char, TopLeft);
  screen::SelectWindow(2);
  screen::WriteText("first row");
  screen::MoveCursor(78, 14);
  screen::WriteChar('z');
  EXPECT_EQ(Interior(6), Padded("first row"));
  EXPECT_EQ(CellAt(79, 19).Char, 'z');
  EXPECT_EQ(CellAt(80, 19).Char, Vertical);
  // Only the next character needs a new row.
  screen::WriteChar('y');
  EXPECT_EQ(Interior(6), Padded(""));
  EXPECT_EQ(CellAt(79, 18).Char, 'z');
  EXPECT_EQ(CellAt(2, 19).Char, 'y');
}

TEST_F(ConsoleModel, ALineEndAfterAFullBottomRowScrollsTwice) {
  // The full row already put the cursor below the window; the line end then
  // needs one row more, so the next text stands under an empty row.
  screen::WindowTable[3] = screen::WindowDef{.X1 = 1, .Y1 = 1, .X2 = 12, .Y2 = 5, .TextColour = PcColour::LightCyan};
  screen::OpenFramedWindow(3);
  screen::WriteLine("one");
  screen::WriteLine("two");
  screen::WriteText("ten chars!");
  screen::WriteLineEnd();
  screen::SetTextColour(PcColour::Yellow);
  screen::WriteText("next");
  const testing::Picture expected = {
      "╔══════════╗", "║ten chars!║", "║          ║", "║next      ║", "╚══════════╝",
  };
  const testing::Picture colours = {
      "CCCCCCCCCCCC", "CCCCCCCCCCCC", "CCCCCCCCCCCC", "CYYYYCCCCCCC", "CCCCCCCCCCCC",
  };
  const testing::Region window{.Left = 1, .Top = 1, .Right = 12, .Bottom = 5};
  EXPECT_EQ(testing::ScreenText(window), expected);
  EXPECT_EQ(testing::ScreenColours(window), colours);
  // Nothing beyond the window was drawn.
  EXPECT_EQ(testing::ScreenColours({.Left = 13, .Top = 1, .Right = 80, .Bottom = 25}),
            testing::Picture(25, std::string(68, '.')));
}

struct Rect {
  int left, top, right, bottom;
};

TEST_F(ConsoleModel, BadRectanglesAreIgnored) {
  const std::vector<Rect> bad = {
      {0,  1,  80, 25},
      {1,  0,  80, 25},
      {21, 10, 20, 12},
      {10, 13, 20, 12},
      {1,  1,  81, 25},
      {1,  1,  80, 26},
      {-5, 1,  10, 5 },
      {0,  0,  0,  0 },
  };
  for (const auto& r : bad) {
    screen::ResetConsole();
    screen::SetWindow(10, 10, 20, 12);
    screen::MoveCursor(3, 2);
    screen::SetWindow(r.left, r.top, r.right, r.bottom);
    // Window and cursor stay as they were.
    EXPECT_EQ(screen::CursorColumn(), 12) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(screen::CursorRow(), 11) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    const auto before = Snapshot();
    screen::SetBackColour(PcColour::Red);
    screen::ClearWindow();
    EXPECT_EQ(CellAt(10, 10).BackColour, 4);
    EXPECT_EQ(CellAt(20, 12).BackColour, 4);
    EXPECT_TRUE(UnchangedOutside(before, 10, 10, 20, 12));
  }
  // A single cell is a window.
  screen::ResetConsole();
  screen::SetWindow(5, 5, 5, 5);
  EXPECT_EQ(screen::CursorColumn(), 5);
  EXPECT_EQ(screen::CursorRow(), 5);
}

TEST_F(ConsoleModel, MoveCursorIsRelativeAndIgnoresPositionsOutside) {
  screen::SetWindow(10, 10, 20, 12);
  screen::MoveCursor(2, 2);
  EXPECT_EQ(screen::CursorColumn(), 11);
  EXPECT_EQ(screen::CursorRow(), 11);
  const std::vector<std::pair<int, int>> outside = {
      {0,   1  },
      {1,   0  },
      {12,  1  },
      {1,   4  },
      {-1,  2  },
      {100, 100}
  };
  for (const auto& [column, row] : outside) {
    screen::MoveCursor(column, row);
    EXPECT_EQ(screen::CursorColumn(), 11) << column << "," << row;
    EXPECT_EQ(screen::CursorRow(), 11) << column << "," << row;
  }
  screen::MoveCursor(11, 3);
  EXPECT_EQ(screen::CursorColumn(), 20);
  EXPECT_EQ(screen::CursorRow(), 12);
}

TEST_F(ConsoleModel, ClearWindowUsesTheCurrentColours) {
  screen::SetWindow(3, 3, 6, 4);
  screen::SetTextColour(PcColour::Yellow);
  screen::SetBackColour(PcColour::Blue);
  screen::ClearWindow();
  EXPECT_EQ(CellAt(3, 3).BackColour, 1);
  EXPECT_EQ(CellAt(6, 4).TextColour, 14);
  EXPECT_TRUE(CellAt(6, 4).Written);
  EXPECT_FALSE(CellAt(7, 4).Written);
  EXPECT_EQ(screen::CursorColumn(), 3);
  EXPECT_EQ(screen::CursorRow(), 3);
}

TEST_F(ConsoleModel, FramesOfOtherStylesAndColours) {
  screen::WindowTable[3] = screen::WindowDef{.X1 = 10,
                                             .Y1 = 10,
                                             .X2 = 30,
                                             .Y2 = 14,
                                             .TextColour = PcColour::Yellow,
                                             .BackColour = PcColour::Blue,
                                             .FrameStyle = screen::FrameSet::Single};
  screen::OpenFramedWindow(3);
  EXPECT_EQ(CellAt(10, 10).Char, 0xDA);
  EXPECT_EQ(CellAt(11, 10).Char, 0xC4);
  EXPECT_EQ(CellAt(30, 10).Char, 0xBF);
  EXPECT_EQ(CellAt(10, 12).Char, 0xB3);
  EXPECT_EQ(CellAt(30, 12).Char, 0xB3);
  EXPECT_EQ(CellAt(10, 14).Char, 0xC0);
  EXPECT_EQ(CellAt(29, 14).Char, 0xC4);
  EXPECT_EQ(CellAt(30, 14).Char, 0xD9);
  EXPECT_EQ(CellAt(30, 14).TextColour, 14);
  EXPECT_EQ(CellAt(30, 14).BackColour, 1);
  EXPECT_EQ(CellAt(20, 12).BackColour, 1);  // interior cleared on the window's background
  EXPECT_FALSE(CellAt(31, 12).Written);
  EXPECT_FALSE(CellAt(9, 12).Written);
  EXPECT_EQ(screen::CursorColumn(), 11);
  EXPECT_EQ(screen::CursorRow(), 11);
  screen::WriteText(std::string(20, 'w'));  // wraps inside columns 11-29
  EXPECT_EQ(CellAt(29, 11).Char, 'w');
  EXPECT_EQ(CellAt(30, 11).Char, 0xB3);
  EXPECT_EQ(CellAt(11, 12).Char, 'w');
}

TEST_F(ConsoleModel, NarrowAndFlatWindows) {
  // Two columns wide: top and bottom edges of corners only.
  screen::WindowTable[3] = screen::WindowDef{.X1 = 10, .Y1 = 10, .X2 = 11, .Y2 = 13, .TextColour = PcColour::Brown};
  screen::OpenFramedWindow(3);
  EXPECT_EQ(CellAt(10, 10).Char, TopLeft);
  EXPECT_EQ(CellAt(11, 10).Char, TopRight);
  EXPECT_EQ(CellAt(10, 11).Char, Vertical);
  EXPECT_EQ(CellAt(11, 12).Char, Vertical);
  EXPECT_EQ(CellAt(10, 13).Char, BottomLeft);
  EXPECT_EQ(CellAt(11, 13).Char, BottomRight);
  EXPECT_FALSE(CellAt(12, 10).Written);
  EXPECT_FALSE(CellAt(12, 13).Written);
  // Its interior is empty, so the full screen stays active.
  screen::MoveCursor(1, 1);
  EXPECT_EQ(screen::CursorColumn(), 1);
  EXPECT_EQ(screen::CursorRow(), 1);
  screen::MoveCursor(80, 25);
  EXPECT_EQ(screen::CursorColumn(), 80);
  EXPECT_EQ(screen::CursorRow(), 25);

  // Two rows high: no side edges.
  screen::WindowTable[5] = screen::WindowDef{.X1 = 30, .Y1 = 3, .X2 = 40, .Y2 = 4, .TextColour = PcColour::Brown};
  screen::OpenFramedWindow(5);
  EXPECT_EQ(CellAt(30, 3).Char, TopLeft);
  EXPECT_EQ(CellAt(35, 3).Char, Horizontal);
  EXPECT_EQ(CellAt(40, 3).Char, TopRight);
  EXPECT_EQ(CellAt(30, 4).Char, BottomLeft);
  EXPECT_EQ(CellAt(35, 4).Char, Horizontal);
  EXPECT_EQ(CellAt(40, 4).Char, BottomRight);
  EXPECT_FALSE(CellAt(30, 5).Written);
}

TEST_F(ConsoleModel, AFrameRoundTheWholeScreenDoesNotScroll) {
  screen::WindowTable[6] = screen::WindowDef{.X1 = 1, .Y1 = 1, .X2 = 80, .Y2 = 25, .TextColour = PcColour::LightGrey};
  screen::OpenFramedWindow(6);
  ExpectFrame(1, 1, 80, 25, 7);
  EXPECT_EQ(screen::CursorColumn(), 2);
  EXPECT_EQ(screen::CursorRow(), 2);
}

TEST_F(ConsoleModel, SelectWindowClearsOnlyTheInterior) {
  shell::SetUpScreen();
  screen::SelectWindow(4);
  screen::WriteText("kept prompt");
  screen::SelectWindow(2);
  screen::SetTextColour(PcColour::LightRed);
  screen::WriteText(std::string(78 * 14, 'x'));
  const auto before = Snapshot();
  screen::SelectWindow(2);
  for (int y = 6; y <= 19; ++y) {
    EXPECT_EQ(Interior(y), Padded("")) << y;
    for (int x = 2; x <= 79; ++x) {
      EXPECT_EQ(CellAt(x, y).TextColour, 2) << x << "," << y;
      EXPECT_EQ(CellAt(x, y).BackColour, 0) << x << "," << y;
    }
  }
  EXPECT_TRUE(UnchangedOutside(before, 2, 6, 79, 19));
  ExpectFrame(1, 5, 80, 20, 2);
  EXPECT_EQ(Interior(22), Padded("kept prompt"));
  EXPECT_EQ(screen::CursorColumn(), 2);
  EXPECT_EQ(screen::CursorRow(), 6);
  screen::WriteChar('g');
  EXPECT_EQ(CellAt(2, 6).TextColour, 2);
}

class ConsoleKeyboardLine : public testing::Fresh {
 protected:
  void SetUp() override {
    Fresh::SetUp();
    shell::SetUpScreen();
  }
};

TEST_F(ConsoleKeyboardLine, EchoesAndEndsTheRow) {
  screen::WriteText(" Which option? ");
  keys.Type("12");
  EXPECT_EQ(screen::ReadKeyboardLine(), "12");
  EXPECT_EQ(Interior(22), Padded(" Which option? 12"));
  EXPECT_EQ(CellAt(17, 22).TextColour, 5);
  EXPECT_EQ(screen::CursorColumn(), 2);
  EXPECT_EQ(screen::CursorRow(), 23);
}

TEST_F(ConsoleKeyboardLine, BackspaceErasesTheEchoedCharacter) {
  for (const char c : std::string("abc")) keys.Key(static_cast<unsigned char>(c));
  keys.Key(screen::KeyBackspace);
  keys.Key(screen::KeyBackspace);
  keys.Type("d");
  EXPECT_EQ(screen::ReadKeyboardLine(), "ad");
  EXPECT_EQ(Interior(22), Padded("ad"));
}

TEST_F(ConsoleKeyboardLine, BackspaceOnAnEmptyLineDoesNothing) {
  screen::WriteText("> ");
  keys.Key(screen::KeyBackspace);
  keys.Key(screen::KeyBackspace);
  keys.Type("x");
  EXPECT_EQ(screen::ReadKeyboardLine(), "x");
  EXPECT_EQ(Interior(22), Padded("> x"));
  EXPECT_EQ(CellAt(1, 22).Char, Vertical);
}

TEST_F(ConsoleKeyboardLine, BackspaceAcrossAWrap) {
  screen::SelectWindow(2);
  screen::WriteText(std::string(77, '.'));
  for (const char c : std::string("ab")) keys.Key(static_cast<unsigned char>(c));
  keys.Key(screen::KeyBackspace);
  keys.Key(screen::KeyBackspace);
  keys.Type("c");
  EXPECT_EQ(screen::ReadKeyboardLine(), "c");
  EXPECT_EQ(Interior(6), std::string(77, '.') + "c");
  EXPECT_EQ(Interior(7), Padded(""));
  EXPECT_EQ(CellAt(80, 6).Char, Vertical);
  // The row was full, so the cursor already stood on the next one before Enter.
  EXPECT_EQ(screen::CursorColumn(), 2);
  EXPECT_EQ(screen::CursorRow(), 8);
}

TEST_F(ConsoleKeyboardLine, TabStaysInTheLineAndIsEchoedAsOneBlank) {
  screen::WriteText("> ");
  for (const int key : {int{'3'}, int{'\t'}, int{'9'}, int{'\t'}, screen::KeyBackspace}) keys.Key(key);
  keys.Type("x");
  EXPECT_EQ(screen::ReadKeyboardLine(), "3\t9x");
  EXPECT_EQ(Interior(22), Padded("> 3 9x"));
}

TEST_F(ConsoleKeyboardLine, KeysThatAreNoCharactersAreNotTyped) {
  keys.Key('a');
  keys.Key(screen::KeyOther);
  keys.Type("b");
  EXPECT_EQ(screen::ReadKeyboardLine(), "ab");
  EXPECT_EQ(Interior(22), Padded("ab"));
}

TEST_F(ConsoleKeyboardLine, AnyKeyEndsAWaitAndOnlyOne) {
  // Alt and a key, or a key whose escape sequence is not known, is one press.
  const std::vector<std::vector<int>> presses{
      {screen::KeyOther},
      {                                 '\t'               },
      {                  screen::KeyEnter},
      {                              screen::KeyOther, 'x'},
      { screen::KeyOther,                 screen::KeyEnter}
  };
  for (const auto& press : presses) {
    keys.Press(press);
    keys.Key('z');
    screen::WaitForKeyPress();
    EXPECT_FALSE(keys.Empty()) << press.size() << " keys from " << press[0];
    screen::WaitForKeyPress();
    EXPECT_TRUE(keys.Empty()) << press.size() << " keys from " << press[0];
  }
}

// In a typed line the key after Escape is typed: Escape then "3" typed fast is "3".
TEST_F(ConsoleKeyboardLine, TheKeyAfterEscapeIsTyped) {
  keys.Press({screen::KeyOther, '3'});
  keys.Press({screen::KeyOther});
  keys.Type("4");
  EXPECT_EQ(screen::ReadKeyboardLine(), "34");
  EXPECT_EQ(Interior(22), Padded("34"));
}

TEST_F(ConsoleKeyboardLine, AGoneKeyboardEndsTheProgramWithStatus0) {
  keys.Key('a');
  const auto end = testing::EndOf([] { screen::ReadKeyboardLine(); });
  EXPECT_EQ(end.Status, 0);
  EXPECT_EQ(end.Message, "");
}

// The bytes a terminal sends, made into presses: every byte is part of one, nothing
// waits for a byte that never comes, and an escape sequence is one press.
struct TerminalBytes {
  const char* name;
  const char* locale;  // LC_CTYPE while decoding
  std::string bytes;
  std::vector<std::vector<int>> now;     // the presses before the escape delay
  std::vector<std::vector<int>> waited;  // and those after it
};

void PrintTo(const TerminalBytes& c, std::ostream* os) { *os << c.name; }

class KeyBytes : public ::testing::TestWithParam<TerminalBytes> {
 protected:
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

std::vector<std::vector<int>> AllPresses(screen::KeyDecoder& decoder, bool waited) {
  std::vector<std::vector<int>> presses;
  while (auto press = decoder.Next(waited)) presses.push_back(press->Keys);
  return presses;
}

TEST_P(KeyBytes, BecomePresses) {
  const TerminalBytes& c = GetParam();
  ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
  screen::KeyDecoder decoder;
  decoder.Add(c.bytes);
  EXPECT_EQ(AllPresses(decoder, false), c.now);
  EXPECT_EQ(AllPresses(decoder, true), c.waited);
  EXPECT_FALSE(decoder.Holding());
}

constexpr int Enter = screen::KeyEnter, Other = screen::KeyOther, Back = screen::KeyBackspace;
using P = std::vector<std::vector<int>>;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keyboard, KeyBytes, ::testing::Values(
    TerminalBytes{"Letters",              "C.UTF-8", "a1 ",             {{'a'}, {'1'}, {' '}},   {}},
    TerminalBytes{"LineEnds",             "C.UTF-8", "\r\n",            {{Enter}, {Enter}},      {}},
    TerminalBytes{"Backspaces",           "C.UTF-8", "\x7f\x08",        {{Back}, {Back}},        {}},
    TerminalBytes{"TabAndControlKey",     "C.UTF-8", "\t\x01",          {{'\t'}, {Other}},       {}},
    TerminalBytes{"EscapeAloneWaits",     "C.UTF-8", "\x1b",            {},                      {{Other}}},
    TerminalBytes{"TwoEscapes",           "C.UTF-8", "\x1b\x1b",        {},                      {{Other}, {Other}}},
    TerminalBytes{"AltAndDigit",          "C.UTF-8", "\x1b" "3",        {{Other, '3'}},          {}},
    TerminalBytes{"AltAndEnter",          "C.UTF-8", "\x1b\r",          {{Other, Enter}},        {}},
    TerminalBytes{"AltAndAccent",         "C.UTF-8", "\x1b\xc3\xa9",    {{Other, 0x82}},         {}},
    TerminalBytes{"AltAndBracketWaits",   "C.UTF-8", "\x1b[",           {},                      {{Other, '['}}},
    TerminalBytes{"CursorKey",            "C.UTF-8", "\x1b[Ax",         {{Other}, {'x'}},        {}},
    TerminalBytes{"CursorKeyApplication", "C.UTF-8", "\x1bOAx",         {{Other}, {'x'}},        {}},
    TerminalBytes{"KeypadEnter",          "C.UTF-8", "\x1bOM",          {{Enter}},               {}},
    TerminalBytes{"FunctionKey",          "C.UTF-8", "\x1b[15~",        {{Other}},               {}},
    TerminalBytes{"UnknownSequence",      "C.UTF-8", "\x1b[99;9~",      {{Other}},               {}},
    TerminalBytes{"AltAndCursorKey",      "C.UTF-8", "\x1b\x1b[1;5A",   {{Other, Other}},        {}},
    TerminalBytes{"MouseReport",          "C.UTF-8", "\x1b[M !!x",      {{Other}, {'x'}},        {}},
    TerminalBytes{"MouseReportCut",       "C.UTF-8", "\x1b[M !",        {},                      {{Other}}},
    TerminalBytes{"ExtendedMouseReport",  "C.UTF-8", "\x1b[<0;10;5M",   {{Other}},               {}},
    TerminalBytes{"SequenceBrokenOff",    "C.UTF-8", "\x1b[1\x01",      {{Other}, {Other}},      {}},
    TerminalBytes{"SequenceCut",          "C.UTF-8", "\x1b[1;",         {},                      {{Other}}},
    TerminalBytes{"CodePageCharacters",   "C.UTF-8", "\xc3\xa9\xe2\x95\x94", {{0x82}, {0xC9}},      {}},
    TerminalBytes{"NoCodePageCharacter",  "C.UTF-8", "\xe2\x82\xac",    {{'?'}},                 {}},
    TerminalBytes{"InvalidByte",          "C.UTF-8", "\xff\xfe",        {{'?'}, {'?'}},          {}},
    TerminalBytes{"LoneContinuation",     "C.UTF-8", "\x80" "1",        {{'?'}, {'1'}},          {}},
    TerminalBytes{"LeadByteThenEnter",    "C.UTF-8", "\xc3\r",          {{'?'}, {Enter}},        {}},
    TerminalBytes{"LeadByteAloneWaits",   "C.UTF-8", "\xc3",            {},                      {{'?'}}},
    TerminalBytes{"CutSequenceIsOne",     "C.UTF-8", "\xf0\x9f\x98" "A", {{'?'}, {'A'}},         {}},
    TerminalBytes{"AccentInCLocale",      "C",       "\xc3\xa9",        {{'?'}, {'?'}},          {}},
    TerminalBytes{"HighByteInCLocale",    "C",       "\xff" "2",        {{'?'}, {'2'}},          {}}),
    [](const ::testing::TestParamInfo<TerminalBytes>& param) { return std::string(param.param.name); });
// clang-format on

// The rest of a sequence or of a character that comes in a later read is still part of it.
TEST(Keyboard, BytesOfOnePressInTwoReads) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  screen::KeyDecoder decoder;
  decoder.Add("\x1b[");
  EXPECT_FALSE(decoder.Next(false));
  decoder.Add("Bz\xe2\x95");
  EXPECT_EQ(decoder.Next(false), screen::KeyPress{{Other}});
  EXPECT_EQ(decoder.Next(false), screen::KeyPress{{'z'}});
  EXPECT_FALSE(decoder.Next(false));
  decoder.Add("\x94");
  EXPECT_EQ(decoder.Next(false), screen::KeyPress{{0xC9}});
  EXPECT_FALSE(decoder.Holding());
  std::setlocale(LC_CTYPE, "C");
}

// Our glyph table for bytes 128-255 agrees with the system's own code page 437.
class Cp437 : public testing::Fresh {};

TEST_F(Cp437, UpperHalfMatchesTheSystemConversion) {
  const iconv_t convert = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1)) << "no CP437 conversion on this system";
  for (int byte = 128; byte < 256; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<std::size_t>(-1)) << byte;
    const char32_t expected = out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t{out[3]} << 24);
    EXPECT_EQ(common::Cp437ToUnicode[static_cast<std::size_t>(byte)], expected) << "byte " << byte;
  }
  iconv_close(convert);
}

}  // namespace
}  // namespace quorvane
