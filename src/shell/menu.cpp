/*
 * Draws the full-screen menu and runs its option loop. Start-up fills the window table, opens
 * three framed windows, shows the seed, sets the menu's settings and loads the item tables, in
 * that order; then the loop redraws the menu, reads a line and acts on it until the program is
 * ended. The switches live in MenuSettings, which both the drawing and the option loop use, so a
 * change shows at the next redraw. The prompt window is left active after drawing, because the
 * questions are written there.
 */
#include "shell/menu.hpp"

#include <array>

#include "common/numbers.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "screen/windows.hpp"
#include "shell/prompts.hpp"
#include "shell/settings.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::shell {

std::string OptionText;

namespace {

std::int16_t OptionNo = 0;

constexpr std::string_view Title = " Quorvane - random magic treasure for the referee's table";

// Each switch line's words end in "(" in column 54; the state follows.
constexpr std::array<std::string_view, 11> SwitchLines = {
    " < 1>  Include potions as a possibility?             (", " < 2>  Include scrolls as an option?                 (",
    " < 3>  Include rings as an option?                   (", " < 4>  Include rods, staves & wands as an option?    (",
    " < 5>  Include miscellaneous magic as an option?     (", " < 6>  Include armor & shields as an option?         (",
    " < 7>  Include swords as an option?                  (", " < 8>  Include miscellaneous weapons as an option?   (",
    " < 9>  Print gold piece value?                       (", " <10>  Change device to print to.                    (",
    " <11>  Change magic item value modifier.             (",
};
// Checked while compiling, so that a reworded line cannot push its state out of the column.
static_assert([] {
  for (const auto line : SwitchLines) {
    if (line.size() != 54) return false;
  }
  return true;
}());

std::string_view YesNo(bool on) { return on ? "Yes)" : "No )"; }

}  // namespace

void SetUpScreen() {
  using screen::PcColour;
  using screen::WindowDef;
  screen::WindowTable[screen::TitleWindow] =
      WindowDef{.X1 = 1, .Y1 = 1, .X2 = 80, .Y2 = 4, .TextColour = PcColour::Cyan};
  // Rows 5 to 20 leave 14 inside the frame, just enough for the 14 menu lines that ShowMenu
  // writes.
  screen::WindowTable[screen::MainWindow] =
      WindowDef{.X1 = 1, .Y1 = 5, .X2 = 80, .Y2 = 20, .TextColour = PcColour::Green};
  screen::WindowTable[screen::PromptWindow] =
      WindowDef{.X1 = 1, .Y1 = 21, .X2 = 80, .Y2 = 24, .TextColour = PcColour::Magenta};
  screen::OpenFramedWindow(screen::TitleWindow);
  screen::WriteText(Title);
  screen::OpenFramedWindow(screen::MainWindow);
  screen::OpenFramedWindow(screen::PromptWindow);
}

// Needs the title window's entry in the table, so SetUpScreen must have run.
void ShowSeed(std::uint32_t seed) {
  const screen::WindowDef& title = screen::WindowTable[screen::TitleWindow];
  std::string text = "Seed ";
  common::AppendWhole(text, seed);
  text += ' ';  // the blank that the title starts with, at this end too
  // Columns inside the frame: 80 - 1 - 1 = 78.
  const int width = title.X2 - title.X1 - 1;
  screen::SetWindow(title.X1 + 1, title.Y1 + 1, title.X2 - 1, title.Y2 - 1);
  screen::SetTextColour(title.TextColour);
  screen::SetBackColour(title.BackColour);
  // Right-aligned by length: "Seed 7 " has 7 characters, so it starts in column 78 - 7 + 1 = 72
  // and ends in column 78.
  screen::MoveCursor(width - static_cast<int>(text.size()) + 1, 1);
  screen::WriteText(text);
  screen::SelectWindow(screen::PromptWindow);
}

void ShowMenu() {
  screen::SelectWindow(screen::MainWindow);
  for (int i = 0; i < 8; ++i) {
    screen::WriteText(SwitchLines[static_cast<std::size_t>(i)]);
    // Categories are numbered from 1, as on the menu, while SwitchLines counts from 0; hence the +
    // 1.
    screen::WriteLine(YesNo(MenuSettings.Categories[static_cast<std::size_t>(i) + 1]));
  }
  screen::WriteText(SwitchLines[8]);
  screen::WriteLine(YesNo(MenuSettings.PrintValue));
  screen::WriteText(SwitchLines[9]);
  screen::WriteLine(common::ToConsole ? "Console)" : "Printer)");
  screen::WriteText(SwitchLines[10]);
  screen::WriteLine(common::FormatRounded(MenuSettings.ModifierPercent, 4) + "%)");
  screen::WriteLine(" <12>  Print out a specified number of magic items.");
  screen::WriteLine(" <13>  Print treasure up to a maximum G.P. value.");
  screen::WriteText(" <14>  Exit.");  // no line end: the window would scroll
  screen::SelectWindow(screen::PromptWindow);
}

// Blanks are skipped here before the number parser sees the text: "  7" gives 7. Empty or
// all-blank text gives none, and so does 70000, which is above 32767.
std::optional<std::int16_t> ConvertOptionText(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  const auto value = common::ParseWholeNumber(text.substr(start));
  if (!value || *value < INT16_MIN || *value > INT16_MAX) return std::nullopt;
  return static_cast<std::int16_t>(*value);
}

void RunOptionLoop() {
  for (;;) {
    ShowMenu();
    screen::WriteText(" Which option? ");
    // Cut before it is converted, so the number and the test for "14" below both see the same ten
    // characters at most.
    OptionText = screen::ReadKeyboardLine().substr(0, OptionTextLength);
    const auto number = ConvertOptionText(OptionText);
    // Text that is no number just brings the menu and the question back. A number without an
    // option, such as 0 or 15, passes through the branches to the same effect.
    if (!number) continue;
    OptionNo = *number;
    if (OptionNo >= 1 && OptionNo <= 8) {
      bool& on = MenuSettings.Categories[static_cast<std::size_t>(OptionNo)];
      on = !on;
    } else if (OptionNo == 9) {
      MenuSettings.PrintValue = !MenuSettings.PrintValue;
    } else if (OptionNo == 10) {
      ToggleDevice();
    } else if (OptionNo == 11) {
      AskValueModifier();
    } else if (OptionNo == 12) {
      AskItemCount();
    } else if (OptionNo == 13) {
      AskValueTarget();
    }
    // Only the text "14" itself ends the program; " 14", "014" or "+14" do not.
    if (OptionText == "14") common::EndProgram(0);
  }
}

// The order matters: ShowSeed reads the window table that SetUpScreen fills, and the start
// settings come after the defaults so that the defaults do not overwrite them.
void MainMenuLoop() {
  SetUpScreen();
  ShowSeed(generation::SeedGenerator());
  SetDefaults();
  ApplyStartSettings(StartingSettings);
  tables::LoadItemTables();
  RunOptionLoop();
}

}  // namespace quorvane::shell
