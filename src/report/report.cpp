#include "report/report.hpp"

#include <limits>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/signals.hpp"
#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/odds.hpp"
#include "report/formats.hpp"
#include "report/hoard_report.hpp"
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
bool MoreItems() { return !RunFinished() && generation::AnyCategoryOn() && !ItemLimitReached(); }

// The run's ItemLimit, and whether it ended the run.
std::int64_t ItemLimit = std::numeric_limits<std::int64_t>::max();
bool StoppedAtLimit = false;

void PagePause() {
  screen::SelectWindow(screen::PromptWindow);
  OutFile->Write(PressAnyKey);
  screen::WaitForKeyPress();
  screen::SelectWindow(screen::MainWindow);
}

bool PausesAtPageEnd() {
  if (common::ItemCount < common::CountTarget && common::ValueTarget == 0) return true;
  if (common::CountTarget != 0) return false;
  return !(common::TotalValue * 100 > common::ValueTarget);
}

}  // namespace

RunScope::RunScope(const RunSettings& settings, common::TextSink& out) : before_(OutFile) {
  if (settings.Seed) {
    generation::SeedSetting = *settings.Seed;
    generation::SeedGenerator();
  }
  ApplyRunSettings(settings);
  // What the draw keeps from the rows is made anew for every run, so that rows
  // edited in place between runs are seen even without word of it.
  tables::NoteTablesChanged();
  OutFile = &out;
}

RunScope::~RunScope() { OutFile = before_; }

ListenerScope::ListenerScope(generation::ItemListener* listener) { generation::SetItemListener(listener); }

ListenerScope::~ListenerScope() { generation::SetItemListener(nullptr); }

void WriteFooter(common::TextSink& out, std::string_view indent) {
  out.WriteLineEnd();
  std::string count(indent);
  count += "Number of Items: ";
  common::AppendWhole(count, common::ItemCount);
  out.Write(count);
  out.WriteLineEnd();
  std::string total(indent);
  total += "Total Gold Piece Value: ";
  total += common::FormatRounded(common::TotalValue * 100, 8);
  out.Write(total);
  out.WriteLineEnd();
}

void ApplyRunSettings(const RunSettings& settings) {
  common::IncludeFlags = settings.Categories;
  common::PrintValue = settings.PrintValue;
  common::ValueModifier = settings.ValueModifier();
  common::ResetRunState();
  common::CountTarget = settings.Count.value_or(0);
  common::ValueTarget = settings.Value.value_or(0);
  ItemLimit = settings.ItemLimit.value_or(std::numeric_limits<std::int64_t>::max());
  StoppedAtLimit = false;
}

bool ItemLimitReached() {
  if (common::ItemCount < ItemLimit) [[likely]]
    return false;
  StoppedAtLimit = true;
  return true;
}

bool RunStoppedAtItemLimit() { return StoppedAtLimit; }

bool RunFinished() {
  return common::ItemCount >= common::CountTarget && common::TotalValue * 100 > common::ValueTarget;
}

bool RunNeverEnds(const RunSettings& settings) {
  ApplyRunSettings(settings);
  return !RunFinished() && generation::AnyCategoryOn() && !generation::AnyItemWorthSomething();
}

void PrinterReport(const RunSettings& settings, common::TextSink& out) {
  if (settings.UsesHoardTools()) {
    HoardReport(settings, out);
    return;
  }
  const RunScope run(settings, out);
  const OutputFormat& format = *settings.Format;
  const FormatContext context{
      .PrintValue = settings.PrintValue, .Seed = settings.Seed.value_or(0), .Explain = settings.Explain};
  common::NullSink discard;
  FormatListener listener(format, out, context);
  if (format.Heading != nullptr) format.Heading(out, context);
  // The printer's lines need their items only to explain them.
  const bool listens = format.Item != nullptr && (!format.PrinterLines || context.Explain);
  const ListenerScope listening(listens ? &listener : nullptr);
  if (!format.PrinterLines) OutFile = &discard;
  WriteLine(ReportHeading);
  OutFile->WriteLineEnd();
  while (MoreItems()) {
    // A run reads no key, so it looks for Ctrl-C, a hang-up or Ctrl-Z itself.
    common::EndIfSignalled();
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    generation::FinishItem();
  }
  WriteFooter(*OutFile, "");
  OutFile = &out;
  if (format.Footer != nullptr) format.Footer(out, {common::ItemCount, common::TotalValue * 100}, context);
  out.Flush();
}

void ConsoleReport(const RunSettings& settings, common::TextSink& out) {
  const RunScope run(settings, out);
  screen::SelectWindow(screen::MainWindow);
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
  WriteFooter(*OutFile, " ");
  screen::SelectWindow(screen::PromptWindow);
  OutFile->Write(PressAnyKey);
  screen::WaitForKeyPress();
}

}  // namespace quorvane::report
