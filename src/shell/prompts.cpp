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

namespace quorvane::shell {
namespace {

constexpr double MaxValueTarget = 30000000.0;

}  // namespace

void RunReport() {
  if (report::RunNeverEnds()) {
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
  if (common::ToConsole) {
    report::ConsoleReport();
  } else {
    report::PrinterReport();
  }
}

void AskValueModifier() {
  screen::SelectWindow(screen::MainWindow);
  screen::WriteLineEnd();
  screen::WriteLine("      Enter the ammount to modify the G.P. value of an item by, with 100");
  screen::WriteLine(" being normal value, 200 being twice normal value, 50 being only one-half");
  screen::WriteLine(" normal value, etc.  The maximum ammount you may enter is 1000, while the");
  screen::WriteLine(" minimum is 1.");
  do {
    screen::SelectWindow(screen::PromptWindow);
    screen::WriteText(" Enter the new magic item value modifier: ");
    screen::KeyboardChars keyboard;
    const double percent = common::ReadRealNumber(keyboard);
    common::ValueModifier = common::RoundToWhole(percent, keyboard.Location()) / 100.0;
  } while (common::ValueModifier > 10.0 || common::ValueModifier <= 0);
}

void AskItemCount() {
  screen::WriteText(" How many items do you want to print out? ");
  screen::KeyboardChars keyboard;
  common::CountTarget = common::ReadWholeNumber(keyboard);
  common::ItemCount = 0;
  common::TotalValue = 0;
  common::ValueTarget = 0;
  RunReport();
}

void AskValueTarget() {
  do {
    screen::ClearWindow();
    screen::WriteText(" What is the G.P. value of the treasure you want to print out? ");
    screen::KeyboardChars keyboard;
    common::ValueTarget = common::ReadRealNumber(keyboard);
  } while (common::ValueTarget >= MaxValueTarget);
  common::ItemCount = 0;
  common::TotalValue = 0;
  common::CountTarget = 0;
  RunReport();
}

}  // namespace quorvane::shell
