#pragma once
// The console model as a picture, for screen tests that compare whole rows: 25
// lines of text as a person would read them, and 25 lines of colour letters;
// and the interior of a framed row.

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cp437.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"

namespace quorvane::testing {

// Rows top to bottom ([0] is the region's first row); a failed comparison shows
// them one under the other as a person reads the screen.
struct Picture : std::vector<std::string> {
  using std::vector<std::string>::vector;
  friend void PrintTo(const Picture& picture, std::ostream* os) {
    *os << "\n";
    for (const std::string& row : picture) *os << "  |" << row << "|\n";
  }
};

// A rectangle of the screen, 1-based and inclusive; the whole screen unless given.
struct Region {
  int Left = 1, Top = 1, Right = screen::ScreenColumns, Bottom = screen::ScreenRows;
};

// Each row's characters, code page 437 bytes as their Unicode characters (the
// frames as box drawing), in UTF-8.
inline Picture ScreenText(Region r = {}) {
  Picture rows;
  for (int y = r.Top; y <= r.Bottom; ++y) {
    const std::string text = screen::RowText(y);
    std::string row;
    const auto first = static_cast<std::size_t>(r.Left - 1), count = static_cast<std::size_t>(r.Right - r.Left + 1);
    common::AppendCp437AsUtf8(row, std::string_view(text).substr(first, count));
    rows.push_back(row);
  }
  return rows;
}

// One letter per cell for its text colour, dark colours in lower case and their
// bright halves in upper case: k black, b blue, g green, c cyan, r red, m magenta,
// y brown (Y yellow), w light grey (W white); '.' for a cell never drawn.
inline Picture ScreenColours(Region r = {}) {
  static constexpr char Letters[] = "kbgcrmywKBGCRMYW";
  Picture rows;
  for (int y = r.Top; y <= r.Bottom; ++y) {
    std::string row;
    for (int x = r.Left; x <= r.Right; ++x) {
      const screen::Cell& cell = screen::CellAt(x, y);
      row.push_back(cell.Written ? Letters[cell.TextColour & 0x0F] : '.');
    }
    rows.push_back(row);
  }
  return rows;
}

// Columns 2 to 79 of a screen row, inside a full-width window's frame, as the
// code page 437 bytes they are.
inline std::string Interior(int row) { return screen::RowText(row).substr(1, 78); }

// The text and blanks after it up to the width, 78 unless given: an interior row.
inline std::string Padded(const std::string& text, std::size_t width = 78) {
  return text + std::string(width - text.size(), ' ');
}

// An interior row between the frame's double bars, as ScreenText shows it.
inline std::string Framed(const std::string& text) { return "\u2551" + Padded(text) + "\u2551"; }

// The title that start-up writes into the title window.
inline const std::string TitleLine = " Quorvane - random magic treasure for the referee's table";

// What the three windows' interiors hold, top row first (ASCII text); rows not
// given are blank.
struct Windows {
  std::vector<std::string> Title{TitleLine};  // 2 rows
  std::vector<std::string> Main{};            // 14 rows
  std::vector<std::string> Prompt{};          // 2 rows
};

// The whole screen as start-up lays it out, as ScreenText shows it: the title
// window (rows 1-4), the main window (5-20) and the prompt window (21-24), each
// framed in double lines around its interior rows; row 25 is never drawn.
inline Picture LaidOut(const Windows& w) {
  std::string edge;
  for (int i = 0; i < 78; ++i) edge += "\u2550";
  Picture rows;
  const auto window = [&](const std::vector<std::string>& lines, std::size_t height) {
    rows.push_back("\u2554" + edge + "\u2557");
    for (std::size_t i = 0; i < height; ++i) rows.push_back(Framed(i < lines.size() ? lines[i] : ""));
    rows.push_back("\u255a" + edge + "\u255d");
  };
  window(w.Title, 2);
  window(w.Main, 14);
  window(w.Prompt, 2);
  rows.push_back(std::string(80, ' '));
  return rows;
}

// The same windows from the fourteen lines of a menu.
inline std::vector<std::string> MenuRows(const std::array<std::string, 14>& menu) { return {menu.begin(), menu.end()}; }

// Each window's frame and interior in its own colour (title cyan, main green,
// prompt magenta), row 25 never drawn; `recoloured` rows (1-based) replace them.
inline Picture LaidOutColours(const std::vector<std::pair<int, std::string>>& recoloured = {}) {
  Picture rows;
  for (int y = 1; y <= 25; ++y) {
    const char letter = y <= 4 ? 'c' : y <= 20 ? 'g' : y <= 24 ? 'm' : '.';
    rows.push_back(std::string(80, letter));
  }
  for (const auto& [row, colours] : recoloured) rows[static_cast<std::size_t>(row - 1)] = colours;
  return rows;
}

// One letter per cell for its background colour, as ScreenColours has them.
inline Picture ScreenBackColours(Region r = {}) {
  static constexpr char Letters[] = "kbgcrmyw";
  Picture rows;
  for (int y = r.Top; y <= r.Bottom; ++y) {
    std::string row;
    for (int x = r.Left; x <= r.Right; ++x) {
      const screen::Cell& cell = screen::CellAt(x, y);
      row.push_back(cell.Written ? Letters[cell.BackColour & 0x07] : '.');
    }
    rows.push_back(row);
  }
  return rows;
}

// Rows top to bottom (1-based) of a picture.
inline Picture Rows(const Picture& picture, int top, int bottom) {
  return Picture(picture.begin() + (top - 1), picture.begin() + bottom);
}

// The keys of a script that note what the screen showed whenever a key was asked
// for, so that a test sees the screen at that moment and not after later keys.
class WatchingKeys final : public screen::KeySource {
 public:
  explicit WatchingKeys(screen::KeySource& keys) : keys_(keys) {}
  int NextKey() override {
    Seen.push_back(ScreenText());
    return keys_.NextKey();
  }
  void EndPress() override { keys_.EndPress(); }
  std::vector<Picture> Seen;  // one picture per key asked for

 private:
  screen::KeySource& keys_;
};

}  // namespace quorvane::testing
