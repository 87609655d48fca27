#include "report/report.hpp"

#include <limits>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/signals.hpp"
#include "common/writing.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/odds.hpp"
#include "screen/keyboard.hpp"
#include "screen/windows.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::report {
namespace {

using common::OutFile;

constexpr std::string_view PressAnyKey = " Press any key to continue";

void WriteLine(std::string_view text) {
  OutFile->Write(text);
  OutFile->WriteLineEnd();
}

// With every category off no item can be drawn: the run ends at once instead of
// waiting for a table forever.
bool MoreItems() { return !RunFinished() && generation::AnyCategoryOn(); }

// What the draw keeps from the rows is made anew for every run, so that rows
// edited in place between runs are seen even without word of it.
void StartRun() { tables::NoteTablesChanged(); }

void WriteFooter(std::string_view indent) {
  OutFile->WriteLineEnd();
  std::string count(indent);
  count += "Number of Items: ";
  common::AppendWhole(count, common::ItemCount);
  WriteLine(count);
  std::string total(indent);
  total += "Total Gold Piece Value: ";
  total += common::FormatRounded(common::TotalValue * 100, 8);
  WriteLine(total);
}

void PagePause() {
  screen::SelectWindow(4);
  OutFile->Write(PressAnyKey);
  screen::WaitForKeyPress();
  screen::SelectWindow(2);
}

bool PausesAtPageEnd() {
  if (common::ItemCount < common::CountTarget && common::ValueTarget == 0) return true;
  if (common::CountTarget != 0) return false;
  return !(common::TotalValue * 100 > common::ValueTarget);
}

}  // namespace

bool RunFinished() {
  return common::ItemCount >= common::CountTarget && common::TotalValue * 100 > common::ValueTarget;
}

bool RunNeverEnds() { return !RunFinished() && generation::AnyCategoryOn() && !generation::AnyItemWorthSomething(); }

void PrinterReport() { PrinterReportUpTo(std::numeric_limits<std::int32_t>::max()); }

bool PrinterReportUpTo(std::int32_t itemLimit) {
  StartRun();
  WriteLine("Magical Treasure");
  OutFile->WriteLineEnd();
  bool limited = false;
  while (MoreItems()) {
    if (common::ItemCount >= itemLimit) [[unlikely]] {
      limited = true;
      break;
    }
    // A run reads no key, so it looks for Ctrl-C, a hang-up or Ctrl-Z itself.
    common::EndIfSignalled();
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    generation::FinishItem();
  }
  WriteFooter("");
  OutFile->Flush();
  return limited;
}

void ConsoleReport() {
  StartRun();
  screen::SelectWindow(2);
  WriteLine(" Magical Treasure");
  OutFile->WriteLineEnd();
  while (MoreItems()) {
    common::EndIfSignalled();
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    OutFile->Write(" ");  // every item line starts in the window's second column
    generation::FinishItem();
    // The first page holds the heading and 11 items, every later page 13.
    if ((common::ItemCount + 2) % 13 == 0 && PausesAtPageEnd()) PagePause();
  }
  PagePause();
  WriteFooter(" ");
  screen::SelectWindow(4);
  OutFile->Write(PressAnyKey);
  screen::WaitForKeyPress();
}

}  // namespace quorvane::report
