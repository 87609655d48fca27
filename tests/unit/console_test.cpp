// The console model, the framed windows and keyboard line reading, checked on
// the in-memory screen as whole pictures of its text and colours.

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <iconv.h>

#include "common/cp437.hpp"
#include "expected_menu.hpp"
#include "screen/console.hpp"
#include "screen/key_decoder.hpp"
#include "screen/keyboard.hpp"
#include "screen/windows.hpp"
#include "screen_picture.hpp"
#include "shell/menu.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using screen::PcColour;

using testing::Interior;
using testing::Padded;

// Nothing is laid out here in advance: a test that needs the three windows calls SetUpScreen
// itself, while the others draw straight on the bare 80 by 25 screen, where the whole screen is
// the active window. Columns and rows are checked counted from 1, but picture rows are indexed
// from 0, so screen row 25 is picture[24].
class ConsoleModel : public testing::Fresh {};

// Text, text colour and background are three separate pictures of the same cells, so a wrong
// colour shows up even under a blank.
TEST_F(ConsoleModel, StartUpDrawsThreeFramesInTheirColours) {
  shell::SetUpScreen();
  // The title in the title window, the other interiors blank, each window in its colour.
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({}));
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
  // In a colour picture a letter stands for a colour, here k for a black background, and a dot for
  // a cell that was never drawn. The windows cover rows 1 to 24, so the last row stays all dots.
  testing::Picture black(24, std::string(80, 'k'));
  black.push_back(std::string(80, '.'));
  EXPECT_EQ(testing::ScreenBackColours(), black);
  // The prompt window's interior is active in its colours, cursor at its top-left.
  EXPECT_EQ(screen::CursorColumn(), 2);
  // The prompt window's frame starts on row 21, so its interior begins one row down and one column
  // in, at column 2, row 22.
  EXPECT_EQ(screen::CursorRow(), 22);
  screen::WriteChar('x');
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({.Prompt = {"x"}}));
  // The colour picture is the same as before the x, which shows that the character was written in
  // the colour the interior already had.
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
}

TEST_F(ConsoleModel, TheFirstMenuScreenAsAPicture) {
  shell::SetUpScreen();
  shell::ShowMenu();
  // These eleven rows are the frames, the title, the blank interiors and row 25. The fourteen menu
  // rows inserted later bring the picture to 25.
  testing::Picture text = {
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║ Quorvane - random magic treasure for the referee's table                     ║",
      "║                                                                              ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      // rows 6 to 19: the fourteen menu lines, filled in below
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
  const expected::MenuLines menu = expected::DefaultMenu();
  // Index 5 is screen row 6, just under the main window's top edge. The empty strings are
  // placeholders that push the bottom edge down to row 20, and the loop then replaces each with
  // its framed menu line.
  text.insert(text.begin() + 5, menu.size(), "");
  for (std::size_t i = 0; i < menu.size(); ++i) text[5 + i] = testing::Framed(menu[i]);
  EXPECT_EQ(testing::ScreenText(), text);
  EXPECT_EQ(testing::ScreenColours(), colours);
}

TEST_F(ConsoleModel, TextWrapsAtTheInteriorsRightEdge) {
  shell::SetUpScreen();
  screen::SelectWindow(screen::MainWindow);
  // The interior runs from column 2 to column 79, which is 78 cells. The a's fill row 6 exactly
  // and the b is the first character that has to go to row 7, leaving the cursor one cell after it
  // at column 3.
  screen::WriteText(std::string(78, 'a') + "b");
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({
                                       .Main = {std::string(78, 'a'), "b"}
  }));
  EXPECT_EQ(screen::CursorColumn(), 3);
  EXPECT_EQ(screen::CursorRow(), 7);
}

TEST_F(ConsoleModel, ScrollingMovesOnlyTheActiveWindow) {
  shell::SetUpScreen();
  // SelectWindow clears the interior it activates, so the prompt text must be written after this
  // call and before the main window is selected. From then on it has to survive everything done in
  // the main window.
  screen::SelectWindow(screen::PromptWindow);
  screen::WriteText("prompt text");
  screen::SelectWindow(screen::MainWindow);
  for (int i = 1; i <= 16; ++i) {
    screen::WriteText("line " + std::to_string(i));
    if (i < 16) screen::WriteLineEnd();
  }
  // Two rows scrolled out: lines 3 to 16 fill the main window.
  std::vector<std::string> main;
  for (int i = 3; i <= 16; ++i) main.push_back("line " + std::to_string(i));
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({.Main = main, .Prompt = {"prompt text"}}));
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
}

TEST_F(ConsoleModel, WrappingPastTheBottomRowScrollsTheWindow) {
  shell::SetUpScreen();
  screen::SelectWindow(screen::PromptWindow);
  // Two full rows and one character go into an interior of two rows. After 156 characters both
  // rows are full and nothing has scrolled yet; the 3 needs a third row, so the row of 1s moves
  // out and the row of 2s moves up.
  screen::WriteText(std::string(78, '1') + std::string(78, '2') + "3");
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({
                                       .Prompt = {std::string(78, '2'), "3"}
  }));
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
}

TEST_F(ConsoleModel, TheBottomRightCellDoesNotScroll) {
  screen::MoveCursor(1, 1);
  screen::WriteText("top");
  // No window has been set, so this is the last cell of the whole screen. If writing there
  // scrolled, the word on row 1 would disappear.
  screen::MoveCursor(80, 25);
  screen::WriteChar('Z');
  testing::Picture bare(25, std::string(80, ' '));
  bare[0] = Padded("top", 80);
  bare[24] = std::string(79, ' ') + "Z";
  EXPECT_EQ(testing::ScreenText(), bare);

  // The same for a window's last cell: the menu's fourteenth line ends there.
  // The Z stays on row 25, which the windows leave alone.
  const auto laidOut = [&bare](const std::vector<std::string>& main) {
    // LaidOut gives row 25 as blank, so it is replaced by the row that holds the Z from the first
    // half of the test.
    testing::Picture picture = testing::LaidOut({.Main = main});
    picture.back() = bare.back();
    return picture;
  };
  shell::SetUpScreen();
  screen::SelectWindow(screen::MainWindow);
  screen::WriteText("first row");
  // The position is relative to the interior: column 78, row 14 is screen column 79, row 19.
  screen::MoveCursor(78, 14);
  screen::WriteChar('z');
  std::vector<std::string> main(14);
  main.front() = "first row";
  // 77 blanks put the z in the 78th and last cell of the row.
  main.back() = std::string(77, ' ') + "z";
  EXPECT_EQ(testing::ScreenText(), laidOut(main));
  // Only the next character needs a new row.
  screen::WriteChar('y');
  // The y scrolls the window by one row: the first row drops out, the z's row becomes the
  // thirteenth and the y starts the fourteenth. The list must stay at 14 entries to match the
  // interior.
  main.erase(main.begin());
  main.push_back("y");
  EXPECT_EQ(testing::ScreenText(), laidOut(main));
}

// Traced through the three interior rows: they hold "one", "two" and "ten chars!" when the line
// end comes. Two scrolls drop "one" and "two", the full row ends up first, the second stays empty
// and "next" goes on the third.
TEST_F(ConsoleModel, ALineEndAfterAFullBottomRowScrollsTwice) {
  // The full row already put the cursor below the window; the line end then
  // needs one row more, so the next text stands under an empty row.
  screen::WindowTable[3] = screen::WindowDef{.X1 = 1, .Y1 = 1, .X2 = 12, .Y2 = 5, .TextColour = PcColour::LightCyan};
  screen::OpenFramedWindow(3);
  screen::WriteLine("one");
  screen::WriteLine("two");
  screen::WriteText("ten chars!");
  screen::WriteLineEnd();
  // The colour changes after the line end has scrolled, so the rows that came in blank are still
  // light cyan. In the expected colours just the four letters of "next" are Y.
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

// The edges are in the order SetWindow takes them, counted from 1 and inclusive. The values may be
// out of range or crossed, which is the point of the test.
struct Rect {
  int left, top, right, bottom;
};

TEST_F(ConsoleModel, BadRectanglesAreIgnored) {
  // The cases are left and top below 1, left beyond right, top beyond bottom, right beyond 80,
  // bottom beyond 25, a negative edge and all zeros. Most break one rule at a time, so that a
  // missing check can't hide behind another.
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
  // Only the window of columns 10-20, rows 10-12 is cleared in red.
  testing::Picture cleared(25, std::string(80, '.'));
  // Row y is index y - 1. The row is made of 9 untouched cells, 11 red ones for columns 10 to 20
  // and 60 untouched ones, 80 in all.
  for (int y = 10; y <= 12; ++y)
    cleared[static_cast<std::size_t>(y - 1)] = std::string(9, '.') + std::string(11, 'r') + std::string(60, '.');
  for (const auto& r : bad) {
    // Each round starts from an undrawn screen, otherwise the red left by the round before would
    // make a failed clear look right.
    screen::ResetConsole();
    screen::SetWindow(10, 10, 20, 12);
    // The cursor goes to column 10 + 3 - 1 = 12 and row 10 + 2 - 1 = 11, away from the window's
    // corner, because a rectangle that is accepted puts the cursor at its top-left cell.
    screen::MoveCursor(3, 2);
    screen::SetWindow(r.left, r.top, r.right, r.bottom);
    // Window and cursor stay as they were.
    EXPECT_EQ(screen::CursorColumn(), 12) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(screen::CursorRow(), 11) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    screen::SetBackColour(PcColour::Red);
    // The cursor alone doesn't prove that the window's edges were kept. Clearing in red makes the
    // active rectangle visible: exactly columns 10 to 20 of rows 10 to 12 must change.
    screen::ClearWindow();
    EXPECT_EQ(testing::ScreenBackColours(), cleared) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  // A single cell is a window.
  screen::ResetConsole();
  // Left may equal right and top may equal bottom; just a crossed pair is refused. The cursor on
  // 5, 5 shows that the rectangle was taken.
  screen::SetWindow(5, 5, 5, 5);
  EXPECT_EQ(screen::CursorColumn(), 5);
  EXPECT_EQ(screen::CursorRow(), 5);
}

TEST_F(ConsoleModel, MoveCursorIsRelativeAndIgnoresPositionsOutside) {
  screen::SetWindow(10, 10, 20, 12);
  // Position 1, 1 is the window's top-left cell, so 2, 2 in a window starting at 10, 10 is screen
  // column 11, row 11.
  screen::MoveCursor(2, 2);
  EXPECT_EQ(screen::CursorColumn(), 11);
  EXPECT_EQ(screen::CursorRow(), 11);
  // The window is 11 columns by 3 rows, so column 12 and row 4 are the first positions past its
  // edges. Several of these would still be on the screen, which shows that the window sets the
  // limit. A bad position is dropped whole and not moved to the nearest edge.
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
  // The last valid position, the window's bottom-right cell, must still be accepted after the
  // refused ones.
  screen::MoveCursor(11, 3);
  EXPECT_EQ(screen::CursorColumn(), 20);
  EXPECT_EQ(screen::CursorRow(), 12);
}

TEST_F(ConsoleModel, ClearWindowUsesTheCurrentColours) {
  screen::SetWindow(3, 3, 6, 4);
  screen::SetTextColour(PcColour::Yellow);
  screen::SetBackColour(PcColour::Blue);
  screen::ClearWindow();
  // One cell of margin on each side shows as dots if the clear stays inside columns 3 to 6 and
  // rows 3 and 4.
  const testing::Region around{.Left = 2, .Top = 2, .Right = 7, .Bottom = 5};
  // Cleared cells take the text colour as well as the background, although a blank doesn't show
  // it.
  const testing::Picture text = {"......", ".YYYY.", ".YYYY.", "......"};
  const testing::Picture back = {"......", ".bbbb.", ".bbbb.", "......"};
  EXPECT_EQ(testing::ScreenColours(around), text);
  EXPECT_EQ(testing::ScreenBackColours(around), back);
  EXPECT_EQ(screen::CursorColumn(), 3);
  EXPECT_EQ(screen::CursorRow(), 3);
}

TEST_F(ConsoleModel, FramesOfOtherStylesAndColours) {
  // A table entry may set its background and frame style too; here they are blue and the
  // single-line set.
  screen::WindowTable[3] = screen::WindowDef{.X1 = 10,
                                             .Y1 = 10,
                                             .X2 = 30,
                                             .Y2 = 14,
                                             .TextColour = PcColour::Yellow,
                                             .BackColour = PcColour::Blue,
                                             .FrameStyle = screen::FrameSet::Single};
  screen::OpenFramedWindow(3);
  EXPECT_EQ(screen::CursorColumn(), 11);
  EXPECT_EQ(screen::CursorRow(), 11);
  screen::WriteText(std::string(20, 'w'));  // wraps inside columns 11-29
  // One cell of margin round the window: nothing drawn there.
  const testing::Region around{.Left = 9, .Top = 9, .Right = 31, .Bottom = 15};
  // The frame is 21 columns wide and leaves 19 inside, so the first 19 w's fill a row and the
  // twentieth starts the next one.
  const testing::Picture text = {
      "                       ", " ┌───────────────────┐ ", " │wwwwwwwwwwwwwwwwwww│ ", " │w                  │ ",
      " │                   │ ", " └───────────────────┘ ", "                       ",
  };
  // Y is yellow, for the 21 cells of frame and interior alike, with an undrawn margin cell at each
  // end.
  const std::string window = "." + std::string(21, 'Y') + ".";
  const testing::Picture colours = {std::string(23, '.'), window, window, window, window, window, std::string(23, '.')};
  const testing::Picture back = {std::string(23, '.'),      ".bbbbbbbbbbbbbbbbbbbbb.", ".bbbbbbbbbbbbbbbbbbbbb.",
                                 ".bbbbbbbbbbbbbbbbbbbbb.", ".bbbbbbbbbbbbbbbbbbbbb.", ".bbbbbbbbbbbbbbbbbbbbb.",
                                 std::string(23, '.')};
  EXPECT_EQ(testing::ScreenText(around), text);
  EXPECT_EQ(testing::ScreenColours(around), colours);
  EXPECT_EQ(testing::ScreenBackColours(around), back);
}

TEST_F(ConsoleModel, NarrowAndFlatWindows) {
  // Two columns wide: top and bottom edges of corners only.
  screen::WindowTable[3] = screen::WindowDef{.X1 = 10, .Y1 = 10, .X2 = 11, .Y2 = 13, .TextColour = PcColour::Brown};
  screen::OpenFramedWindow(3);
  const testing::Region narrow{.Left = 9, .Top = 9, .Right = 12, .Bottom = 14};
  // The extra parentheses round the picture are needed: the preprocessor splits macro arguments at
  // commas inside braces, but not inside parentheses. In the colours below, a small y is brown
  // where a capital Y is yellow.
  EXPECT_EQ(testing::ScreenText(narrow), (testing::Picture{"    ", " ╔╗ ", " ║║ ", " ║║ ", " ╚╝ ", "    "}));
  EXPECT_EQ(testing::ScreenColours(narrow), (testing::Picture{"....", ".yy.", ".yy.", ".yy.", ".yy.", "...."}));
  // Its interior is empty, so the full screen stays active.
  screen::MoveCursor(1, 1);
  EXPECT_EQ(screen::CursorColumn(), 1);
  EXPECT_EQ(screen::CursorRow(), 1);
  // Column 80, row 25 is reachable just when the whole screen is active. In a smaller window the
  // call would be ignored and the cursor would stay at 1, 1.
  screen::MoveCursor(80, 25);
  EXPECT_EQ(screen::CursorColumn(), 80);
  EXPECT_EQ(screen::CursorRow(), 25);

  // Two rows high: no side edges.
  screen::WindowTable[5] = screen::WindowDef{.X1 = 30, .Y1 = 3, .X2 = 40, .Y2 = 4, .TextColour = PcColour::Brown};
  screen::OpenFramedWindow(5);
  const testing::Region flat{.Left = 29, .Top = 2, .Right = 41, .Bottom = 5};
  EXPECT_EQ(testing::ScreenText(flat),
            (testing::Picture{"             ", " ╔═════════╗ ", " ╚═════════╝ ", "             "}));
  EXPECT_EQ(testing::ScreenColours(flat),
            (testing::Picture{".............", ".yyyyyyyyyyy.", ".yyyyyyyyyyy.", "............."}));
}

TEST_F(ConsoleModel, AFrameRoundTheWholeScreenDoesNotScroll) {
  screen::WindowTable[6] = screen::WindowDef{.X1 = 1, .Y1 = 1, .X2 = 80, .Y2 = 25, .TextColour = PcColour::LightGrey};
  // The frame's bottom-right corner is drawn in the last cell of the screen. If that scrolled, the
  // top edge would be lost and the whole picture would stand one row higher.
  screen::OpenFramedWindow(6);
  // The top and bottom edges of the laid-out screen's windows, 23 interior rows between.
  const testing::Picture laidOut = testing::LaidOut({});
  // Row 1 and row 25 are edges, so 23 side rows with blank interiors go between them. Index 3 of
  // the laid-out screen is the title window's bottom edge, which looks the same as this one.
  testing::Picture text(23, testing::Framed(""));
  text.insert(text.begin(), laidOut.front());
  text.push_back(laidOut[3]);
  EXPECT_EQ(testing::ScreenText(), text);
  EXPECT_EQ(testing::ScreenColours(), testing::Picture(25, std::string(80, 'w')));
  EXPECT_EQ(screen::CursorColumn(), 2);
  EXPECT_EQ(screen::CursorRow(), 2);
}

TEST_F(ConsoleModel, SelectWindowClearsOnlyTheInterior) {
  shell::SetUpScreen();
  screen::SelectWindow(screen::PromptWindow);
  screen::WriteText("kept prompt");
  screen::SelectWindow(screen::MainWindow);
  // The colour is changed on purpose, to show that selecting the window again brings back the
  // window's own colour and doesn't clear with the last one set.
  screen::SetTextColour(PcColour::LightRed);
  // 78 * 14 = 1092 characters fill the interior to its last cell without scrolling, so the clear
  // has to reach each cell of it.
  screen::WriteText(std::string(78 * 14, 'x'));
  screen::SelectWindow(screen::MainWindow);
  // The main window's interior blank in its own green again; the frames and the prompt kept.
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({.Prompt = {"kept prompt"}}));
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
  EXPECT_EQ(screen::CursorColumn(), 2);
  EXPECT_EQ(screen::CursorRow(), 6);
  // The cleared cells being green isn't enough: the next character must come out green too, so the
  // light red must be gone from the current colours as well.
  screen::WriteChar('g');
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
}

// The keys a test queues through the inherited keys object are what ReadKeyboardLine and
// WaitForKeyPress then take, so they must be queued before the call.
class ConsoleKeyboardLine : public testing::Fresh {
 protected:
  void SetUp() override {
    // The base set-up must run first, since the windows are drawn on the state it prepares. After
    // SetUpScreen the prompt window is active, so typed text appears on row 22 unless a test
    // selects another window.
    Fresh::SetUp();
    shell::SetUpScreen();
  }
};

TEST_F(ConsoleKeyboardLine, EchoesAndEndsTheRow) {
  screen::WriteText(" Which option? ");
  // Type queues the characters followed by Enter, which is what lets the read return. Enter isn't
  // part of the returned line.
  keys.Type("12");
  EXPECT_EQ(screen::ReadKeyboardLine(), "12");
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({.Prompt = {" Which option? 12"}}));
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
  EXPECT_EQ(screen::CursorColumn(), 2);
  // Enter moves the cursor to the start of the next interior row, from row 22 to row 23.
  EXPECT_EQ(screen::CursorRow(), 23);
}

TEST_F(ConsoleKeyboardLine, BackspaceErasesTheEchoedCharacter) {
  // The letters are queued one by one with Key, because Type would add Enter and end the line
  // before the backspaces. The two backspaces take the c and the b, and the d then follows the a.
  // The cast keeps a char from becoming a negative key code where char is signed.
  for (const char c : std::string("abc")) keys.Key(static_cast<unsigned char>(c));
  keys.Key(screen::KeyBackspace);
  keys.Key(screen::KeyBackspace);
  keys.Type("d");
  EXPECT_EQ(screen::ReadKeyboardLine(), "ad");
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({.Prompt = {"ad"}}));
}

TEST_F(ConsoleKeyboardLine, BackspaceOnAnEmptyLineDoesNothing) {
  screen::WriteText("> ");
  // The line being typed is still empty, so there is nothing to take back. The "> " before it was
  // written by the program and must not be erased, however often the key is pressed.
  keys.Key(screen::KeyBackspace);
  keys.Key(screen::KeyBackspace);
  keys.Type("x");
  EXPECT_EQ(screen::ReadKeyboardLine(), "x");
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({.Prompt = {"> x"}}));
}

TEST_F(ConsoleKeyboardLine, BackspaceAcrossAWrap) {
  screen::SelectWindow(screen::MainWindow);
  // 77 dots leave one free cell on the row, so the a is echoed in the last cell of row 6 and the b
  // in the first cell of row 7. The second backspace must therefore step back up to row 6, where
  // the c then replaces the a.
  screen::WriteText(std::string(77, '.'));
  for (const char c : std::string("ab")) keys.Key(static_cast<unsigned char>(c));
  keys.Key(screen::KeyBackspace);
  keys.Key(screen::KeyBackspace);
  keys.Type("c");
  EXPECT_EQ(screen::ReadKeyboardLine(), "c");
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({.Main = {std::string(77, '.') + "c"}}));
  // The row was full, so the cursor already stood on the next one before Enter.
  EXPECT_EQ(screen::CursorColumn(), 2);
  // The c filled row 6 and the cursor went on to row 7, so Enter takes it to row 8 and leaves row
  // 7 empty.
  EXPECT_EQ(screen::CursorRow(), 8);
}

TEST_F(ConsoleKeyboardLine, TabStaysInTheLineAndIsEchoedAsOneBlank) {
  screen::WriteText("> ");
  // The second Tab is taken back by one backspace, both from the line and from the screen, where
  // it took one cell. The letters are written as int because a braced list in a loop must have one
  // element type and the key constants are int.
  for (const int key : {int{'3'}, int{'\t'}, int{'9'}, int{'\t'}, screen::KeyBackspace}) keys.Key(key);
  keys.Type("x");
  EXPECT_EQ(screen::ReadKeyboardLine(), "3\t9x");
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({.Prompt = {"> 3 9x"}}));
}

// A typed line holds at most 127 characters, a Tab as one of them; keys past
// that are neither taken nor echoed.
TEST_F(ConsoleKeyboardLine, ALineHoldsAtMost127Characters) {
  // The 127th character is tried once as a letter and once as a Tab, since a Tab takes one place
  // in the line like any other character.
  for (const int last : {int{'z'}, int{'\t'}}) {
    screen::ResetConsole();
    shell::SetUpScreen();
    screen::SelectWindow(screen::MainWindow);
    for (int i = 0; i < 126; ++i) keys.Key('a');
    // After 126 a's, last is the 127th character and is taken. The b and the Tab behind it would
    // be numbers 128 and 129 and must leave no trace in the line or on the screen.
    for (const int key : {last, int{'b'}, int{'\t'}}) keys.Key(key);
    // An empty Type queues just Enter, which must still end a line that is full.
    keys.Type("");
    EXPECT_EQ(screen::ReadKeyboardLine(), std::string(126, 'a') + static_cast<char>(last)) << last;
    // The first 78 a's fill the first row and the other 126 - 78 = 48 wrap to the second, followed
    // by the z or by the blank a Tab is echoed as.
    const std::string echoed = std::string(48, 'a') + (last == '\t' ? ' ' : 'z');
    EXPECT_EQ(testing::ScreenText(), testing::LaidOut({
                                         .Main = {std::string(78, 'a'), echoed}
    }))
        << last;
  }
}

TEST_F(ConsoleKeyboardLine, KeysThatAreNoCharactersAreNotTyped) {
  keys.Key('a');
  // KeyOther stands for a key that has no character. It neither ends the line nor leaves a gap
  // between the a and the b.
  keys.Key(screen::KeyOther);
  keys.Type("b");
  EXPECT_EQ(screen::ReadKeyboardLine(), "ab");
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({.Prompt = {"ab"}}));
}

TEST_F(ConsoleKeyboardLine, AnyKeyEndsAWaitAndOnlyOne) {
  // Alt and a key, or a key whose escape sequence is not known, is one press.
  constexpr int Other = screen::KeyOther, Enter = screen::KeyEnter;
  // clang-format off
  const std::vector<std::vector<int>> presses{{Other}, {'\t'}, {Enter}, {Other, 'x'}, {Other, Enter}};
  // clang-format on
  for (const auto& press : presses) {
    // Press queues several keys as one press, where Key queues a press of one key.
    keys.Press(press);
    keys.Key('z');
    // The wait must take the whole press. If the x of {Other, 'x'} were left behind, the second
    // wait would take that x and leave the z, and the last check would fail.
    screen::WaitForKeyPress();
    // The z is still queued, so the first wait did not take more than its own press.
    EXPECT_FALSE(keys.Empty()) << press.size() << " keys from " << press[0];
    screen::WaitForKeyPress();
    EXPECT_TRUE(keys.Empty()) << press.size() << " keys from " << press[0];
  }
}

// In a typed line the key after Escape is typed: Escape then "3" typed fast is "3".
TEST_F(ConsoleKeyboardLine, TheKeyAfterEscapeIsTyped) {
  // A typed line looks at the keys inside a press one by one: KeyOther is skipped and the 3 is
  // kept. The lone KeyOther after it adds nothing, so the 4 comes next and the line is 34.
  keys.Press({screen::KeyOther, '3'});
  keys.Press({screen::KeyOther});
  keys.Type("4");
  EXPECT_EQ(screen::ReadKeyboardLine(), "34");
  EXPECT_EQ(Interior(22), Padded("34"));
}

TEST_F(ConsoleKeyboardLine, AGoneKeyboardEndsTheProgramWithStatus0) {
  // Just one key is queued and no Enter, so the read runs out of keys in the middle of a line. It
  // must then end the program quietly instead of returning the half line or waiting forever.
  keys.Key('a');
  const auto end = testing::EndOf([] { screen::ReadKeyboardLine(); });
  EXPECT_EQ(end.Status, 0);
  EXPECT_EQ(end.Message, "");
}

// The bytes a terminal sends, made into presses: every byte is part of one, nothing
// waits for a byte that never comes, and an escape sequence is one press.
struct TerminalBytes {
  // It becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits, as GoogleTest requires.
  const char* name;
  const char* locale;  // LC_CTYPE while decoding
  std::string bytes;
  // Each inner list holds the keys of one press, so {{Other, '3'}} is one press of two keys while
  // {{Other}, {'3'}} would be two presses.
  std::vector<std::vector<int>> now;     // the presses before the escape delay
  // These are presses that can't be decided while more bytes might follow. A lone escape byte
  // could begin a sequence, so it becomes a press after the delay and not before.
  std::vector<std::vector<int>> waited;  // and those after it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would show the parameter as raw bytes.
void PrintTo(const TerminalBytes& c, std::ostream* os) { *os << c.name; }

class KeyBytes : public ::testing::TestWithParam<TerminalBytes> {
 protected:
  // The locale belongs to the whole process, so it is set back even when a check fails, or later
  // tests would decode in the wrong character set.
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// Takes presses until the decoder has none to give. The waited flag tells it whether the escape
// delay has passed, which makes it give up on unfinished bytes and turn them into presses.
std::vector<std::vector<int>> AllPresses(screen::KeyDecoder& decoder, bool waited) {
  std::vector<std::vector<int>> presses;
  while (auto press = decoder.Next(waited)) presses.push_back(press->Keys);
  return presses;
}

TEST_P(KeyBytes, BecomePresses) {
  const TerminalBytes& c = GetParam();
  // setlocale returns null when the system lacks the locale, and without the locale the results
  // below would mean nothing, so the test stops here.
  ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
  screen::KeyDecoder decoder;
  decoder.Add(c.bytes);
  // The order matters: the first call drains what is complete, so the second returns just what had
  // been held back. For the single byte C3 that is nothing at first and then one "?".
  EXPECT_EQ(AllPresses(decoder, false), c.now);
  EXPECT_EQ(AllPresses(decoder, true), c.waited);
  // After the delay no byte may remain in the decoder, or it would be joined to the next key.
  EXPECT_FALSE(decoder.Holding());
}

// Short names for the table below. Its keys above 127 are code page 437 bytes: é is 0x82 and ╔ is
// 0xC9, and a character that code page lacks becomes "?". Some byte strings are split, as in
// "\x1b" "3", because a hex escape takes in all hex digits that follow it.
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
    TerminalBytes{"AccentInCLocale",      "C",       "\xc3\xa9",        {{'?', '?'}},            {}},
    TerminalBytes{"FrameInCLocale",       "C",       "\xe2\x95\x94" "1", {{'?', '?', '?'}, {'1'}}, {}},
    TerminalBytes{"NoUtf8InCLocale",      "C",       "\xc3" "1\xed\xa0\x80", {{'?'}, {'1'}, {'?'}, {'?'}, {'?'}}, {}},
    TerminalBytes{"HighByteInCLocale",    "C",       "\xff" "2",        {{'?'}, {'2'}},          {}}),
    [](const ::testing::TestParamInfo<TerminalBytes>& param) { return std::string(param.param.name); });
// clang-format on

// The rest of a sequence or of a character that comes in a later read is still part of it.
TEST(Keyboard, BytesOfOnePressInTwoReads) {
  // There is no fixture here to restore the locale, so the test sets it back on its last line. The
  // checks in between are EXPECT and not ASSERT, which would return before reaching that line.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  screen::KeyDecoder decoder;
  decoder.Add("\x1b[");
  EXPECT_FALSE(decoder.Next(false));
  // The B completes the sequence begun in the first read, so both reads together give one
  // KeyOther. The z is a press of its own, and the last two bytes are the start of a three-byte
  // character that has to be held.
  decoder.Add("Bz\xe2\x95");
  EXPECT_EQ(decoder.Next(false), screen::KeyPress{{Other}});
  EXPECT_EQ(decoder.Next(false), screen::KeyPress{{'z'}});
  EXPECT_FALSE(decoder.Next(false));
  // The third byte completes ╔, which is 0xC9 in code page 437.
  decoder.Add("\x94");
  EXPECT_EQ(decoder.Next(false), screen::KeyPress{{0xC9}});
  EXPECT_FALSE(decoder.Holding());
  std::setlocale(LC_CTYPE, "C");
}

// Our glyph table for bytes 128-255 agrees with the system's own code page 437.
class Cp437 : public testing::Fresh {};

TEST_F(Cp437, UpperHalfMatchesTheSystemConversion) {
  // UTF-32LE names the byte order, so iconv writes four bytes for a character and no byte order
  // mark in front.
  const iconv_t convert = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1)) << "no CP437 conversion on this system";
  for (int byte = 128; byte < 256; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    // iconv moves the pointers and lowers the counts it is given, so each byte gets fresh ones and
    // the arrays themselves stay in place.
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<std::size_t>(-1)) << byte;
    // The value is put together from the lowest byte up, whatever the byte order of the machine.
    // For byte C9 the output is 54 25 00 00, which gives 0x2554, the code point of ╔. The top byte
    // is widened to char32_t first, because shifting it by 24 as an int could reach the sign bit.
    const char32_t expected = out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t{out[3]} << 24);
    // The table is indexed by the byte itself and not by byte - 128, so its upper half starts at
    // index 128.
    EXPECT_EQ(common::Cp437ToUnicode[static_cast<std::size_t>(byte)], expected) << "byte " << byte;
  }
  iconv_close(convert);
}

// What a terminal without Unicode shows: ASCII as it is, the twelve corner and
// line characters of both frame sets as + - |, every other byte as "?".
TEST_F(Cp437, FallbackWithoutUnicode) {
  // clang-format off
  const std::pair<std::uint8_t, char> lines[] = {
      {0xC9, '+'}, {0xBB, '+'}, {0xC8, '+'}, {0xBC, '+'}, {0xCD, '-'}, {0xBA, '|'},
      {0xDA, '+'}, {0xBF, '+'}, {0xC0, '+'}, {0xD9, '+'}, {0xC4, '-'}, {0xB3, '|'},
  };
  // clang-format on
  for (int byte = 0; byte < 256; ++byte) {
    // 32 to 126 are the printable ASCII characters. Byte 127 is a control character, so it falls
    // under "?" together with the bytes below 32.
    char expected = byte >= 32 && byte < 127 ? static_cast<char>(byte) : '?';
    // Byte 0 is the exception among the control bytes and is shown as a blank.
    if (byte == 0) expected = ' ';
    for (const auto& [line, shown] : lines) {
      // The listed line characters replace the "?" set above. They all lie above 127, so they
      // never override an ASCII character.
      if (byte == line) expected = shown;
    }
    EXPECT_EQ(common::Cp437Fallback(static_cast<std::uint8_t>(byte)), expected) << "byte " << byte;
  }
}

}  // namespace
}  // namespace quorvane
