#include "report/report.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/signals.hpp"
#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/item_steps.hpp"
#include "generation/odds.hpp"
#include "generation/run_plan.hpp"
#include "report/formats.hpp"
#include "report/hoard_report.hpp"
#include "screen/keyboard.hpp"
#include "screen/windows.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::report {
namespace {

using common::OutFile;

constexpr std::string_view PressAnyKey = " Press any key to continue";

// The run's ItemLimit, and whether it ended the run.
std::int64_t ItemLimit = std::numeric_limits<std::int64_t>::max();
bool StoppedAtLimit = false;

// With every category off no item can be drawn: the run ends at once instead of
// waiting for a table forever.
bool MoreItems(const generation::RunPlan& plan) {
  return !RunFinished() && plan.AnyCategoryOn() && !ItemLimitReached();
}

// The format that FinishItem hands the run's items to, and with --explain the
// record of the dice, for as long as the run lasts.
class OutputScope {
 public:
  OutputScope(generation::ItemOutput& output, bool explain) : output_(output) {
    if (explain) generation::RecordRolls(&rolls_);
  }
  ~OutputScope() { generation::RecordRolls(nullptr); }
  OutputScope(const OutputScope&) = delete;
  OutputScope& operator=(const OutputScope&) = delete;

  // Before every item: the record holds one item's draws.
  void StartItem() { rolls_.clear(); }

 private:
  ItemOutputScope output_;
  std::vector<generation::RollRecord> rolls_;
};

// How many items the run can make, MoreItems holding, before it may reach its
// count target or its item limit: at least one.
std::int64_t ItemsBeforeAnyStop() {
  return std::max<std::int64_t>(std::min(common::CountTarget, ItemLimit) - common::ItemCount, 1);
}

ReportTotals Totals() { return {common::ItemCount, common::TotalValue * 100}; }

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
  plan_ = std::make_unique<generation::RunPlan>();
  generation::ActivePlan = plan_.get();
  OutFile = &out;
}

RunScope::~RunScope() {
  OutFile = before_;
  generation::ActivePlan = nullptr;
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
  const FormatContext context{.PrintValue = settings.PrintValue,
                              .Seed = settings.Seed.value_or(0),
                              .Explain = settings.Explain,
                              .Plan = &run.Plan()};
  const std::unique_ptr<FormatWriter> writer = settings.Format->Start(out, context);
  // Whether something besides the record of the draws takes the dice's detour (a test's script).
  const bool detoured = generation::DrawsDetoured();
  OutputScope output(*writer, settings.Explain);
  writer->Heading();
  const generation::RunPlan& plan = run.Plan();
  // With nothing on the dice's detour but the record of the draws, which nothing
  // during the run turns on, every item takes the run's own step, its lookups
  // in the plan; with the record, dice that keep it.
  const bool ownSteps = !settings.Explain && !detoured;
  const bool recordedSteps = settings.Explain && !detoured;
  while (MoreItems(plan)) {
    // Until the count target or the item limit, no item can end the run, so
    // they are made without asking after each.
    for (std::int64_t items = ItemsBeforeAnyStop(); items > 0; --items) {
      // A run reads no key, so it looks for Ctrl-C, a hang-up or Ctrl-Z itself.
      common::EndIfSignalled();
      if (ownSteps) {
        generation::MakeItemOfRun(plan, *writer);
      } else if (recordedSteps) {
        output.StartItem();
        generation::MakeItemOfRun<generation::RecordingDice>(plan, *writer);
      } else {
        output.StartItem();
        generation::ChooseTable();
        generation::ChooseRow();
        generation::AddNamePrefix();
        generation::FinishItem();
      }
    }
  }
  writer->Footer(Totals());
  out.Flush();
}

void ConsoleReport(const RunSettings& settings, common::TextSink& out) {
  const RunScope run(settings, out);
  // The printer's text, every line after a blank so that it starts in the window's second column.
  const std::unique_ptr<FormatWriter> writer =
      StartText(out, {.PrintValue = settings.PrintValue, .Seed = 0, .Explain = false, .Plan = &run.Plan()}, " ");
  OutputScope output(*writer, false);
  screen::SelectWindow(screen::MainWindow);
  writer->Heading();
  while (MoreItems(run.Plan())) {
    common::EndIfSignalled();
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    generation::FinishItem();
    // The first page holds the heading and 11 items, every later page 13.
    if ((common::ItemCount + 2) % 13 == 0 && PausesAtPageEnd()) PagePause();
  }
  PagePause();
  writer->Footer(Totals());
  screen::SelectWindow(screen::PromptWindow);
  OutFile->Write(PressAnyKey);
  screen::WaitForKeyPress();
}

}  // namespace quorvane::report
