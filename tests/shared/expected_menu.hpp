#pragma once
// The main menu's fourteen lines as the main window shows them, for the unit tests
// (on the console model) and the end-to-end tests (on the terminal) alike.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::expected {

using MenuLines = std::array<std::string, 14>;

// The menu at the default settings.
inline MenuLines DefaultMenu() {
  return {
      " < 1>  Include potions as a possibility?             (Yes)",
      " < 2>  Include scrolls as an option?                 (Yes)",
      " < 3>  Include rings as an option?                   (Yes)",
      " < 4>  Include rods, staves & wands as an option?    (Yes)",
      " < 5>  Include miscellaneous magic as an option?     (Yes)",
      " < 6>  Include armor & shields as an option?         (Yes)",
      " < 7>  Include swords as an option?                  (Yes)",
      " < 8>  Include miscellaneous weapons as an option?   (Yes)",
      " < 9>  Print gold piece value?                       (Yes)",
      " <10>  Change device to print to.                    (Printer)",
      " <11>  Change magic item value modifier.             ( 100%)",
      " <12>  Print out a specified number of magic items.",
      " <13>  Print treasure up to a maximum G.P. value.",
      " <14>  Exit.",
  };
}

// `menu` with the state after the "(" of line `line` (1 to 11) replaced.
inline MenuLines MenuWith(MenuLines menu, int line, std::string_view state) {
  std::string& text = menu[static_cast<std::size_t>(line - 1)];
  text = text.substr(0, 54) + std::string(state);
  return menu;
}

// The default menu with one state replaced.
inline MenuLines MenuWith(int line, std::string_view state) { return MenuWith(DefaultMenu(), line, state); }

}  // namespace quorvane::expected
