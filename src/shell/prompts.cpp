/*
 * Asks at the keyboard for the value modifier, an item count or a treasure value, and starts the
 * report runs. The count and the value go into a copy of MenuSettings that is handed to RunReport,
 * so they last for one run, while the modifier is stored in MenuSettings and stays for later runs.
 * RunReport writes to the device that common::ToConsole and common::OutFile describe together.
 */
#include "shell/prompts.hpp"

#include <string>

#include "common/numbers.hpp"
#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/writing.hpp"
#include "generation/odds.hpp"
#include "report/report.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "screen/windows.hpp"
#include "shell/settings.hpp"

namespace quorvane::shell {

void RunReport(const report::RunSettings& settings) {
  if (report::RunNeverEnds(settings)) {
    // Refused, not started: the menu follows with every setting as it was.
    screen::SelectWindow(screen::PromptWindow);
    // Built by appends: g++ 12 at -O3 takes " " + a temporary for an overlapping copy.
    std::string why(" ");
    why += common::Capitalised(generation::NothingWorthText);
    why += '.';
    screen::WriteLine(why);
    screen::WriteText(" Press any key to continue");
    screen::WaitForKeyPress();
    return;
  }
  // OutFile is dereferenced unchecked, so a device must be open: SetDefaults or ToggleDevice has
  // to come before, with no ResetDevices since.
  if (common::ToConsole) {
    report::ConsoleReport(settings, *common::OutFile);
  } else {
    report::PrinterReport(settings, *common::OutFile);
  }
}

void AskValueModifier() {
  screen::SelectWindow(screen::MainWindow);
  screen::WriteLineEnd();
  screen::WriteLine("      Enter the ammount to modify the G.P. value of an item by, with 100");
  screen::WriteLine(" being normal value, 200 being twice normal value, 50 being only one-half");
  screen::WriteLine(" normal value, etc.  The maximum ammount you may enter is 1000, while the");
  screen::WriteLine(" minimum is 1.");
  // Left only once ModifierPercentOf gives a percentage; until then MenuSettings keeps its old
  // modifier.
  for (;;) {
    screen::SelectWindow(screen::PromptWindow);
    screen::WriteText(" Enter the new magic item value modifier: ");
    screen::KeyboardChars keyboard;
    const double typed = common::ReadRealNumber(keyboard);
    // Beyond 32 bits is error 207, as any rounded entry; out of range asks again.
    if (const auto percent = report::ModifierPercentOf(common::RoundToWhole(typed, keyboard.Location()))) {
      MenuSettings.ModifierPercent = *percent;
      return;
    }
  }
}

void AskItemCount() {
  screen::WriteText(" How many items do you want to print out? ");
  screen::KeyboardChars keyboard;
  report::RunSettings settings = MenuSettings;
  settings.Count = common::ReadWholeNumber(keyboard);
  RunReport(settings);
}

void AskValueTarget() {
  report::RunSettings settings = MenuSettings;
  // The value is set before the condition dereferences it. The limit itself is refused too, and
  // the window is cleared before each new question.
  do {
    screen::ClearWindow();
    screen::WriteText(" What is the G.P. value of the treasure you want to print out? ");
    screen::KeyboardChars keyboard;
    settings.Value = common::ReadRealNumber(keyboard);
  } while (*settings.Value >= report::ValueTargetLimit);
  RunReport(settings);
}

}  // namespace quorvane::shell
