#pragma once
// The console model as a picture, for screen tests that compare whole rows: 25
// lines of text as a person would read them, and 25 lines of colour letters.

#include <string>
#include <vector>

#include "screen/console.hpp"
#include "screen/cp437.hpp"
#include "screen/keyboard.hpp"

namespace quorvane::testing {

using Picture = std::vector<std::string>;  // rows 1 to 25 at [0] to [24]

inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A rectangle of the screen, 1-based and inclusive; the whole screen unless given.
struct Region {
  int Left = 1, Top = 1, Right = screen::ScreenColumns, Bottom = screen::ScreenRows;
};

// Each row's characters, code page 437 bytes as their Unicode characters (the
// frames as box drawing), in UTF-8.
inline Picture ScreenText(Region r = {}) {
  Picture rows;
  for (int y = r.Top; y <= r.Bottom; ++y) {
    std::string row;
    for (int x = r.Left; x <= r.Right; ++x) {
      const std::uint8_t ch = screen::CellAt(x, y).Char;
      AppendUtf8(row, ch < 0x80 ? char32_t{ch} : screen::Cp437ToUnicode[ch]);
    }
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
  std::vector<Picture> Seen;  // one picture per key asked for

 private:
  screen::KeySource& keys_;
};

}  // namespace quorvane::testing
