#pragma once
// Report runs: items until the run's target is reached, then the footer. A run
// takes its settings and the stream it writes to as arguments.

#include <string_view>

#include "common/sinks.hpp"
#include "generation/item.hpp"
#include "report/run_settings.hpp"

namespace quorvane::report {

// The module state that the item routines read (the switches, the value column,
// the modifier, the run state), set from the settings: the one place that does
// it, at the start of every run.
void ApplyRunSettings(const RunSettings& settings);

// The stop test: the count is reached and the total is above the value target.
bool RunFinished();

// True once the run has as many items as its settings' ItemLimit: each report
// loop asks it last, when the run would otherwise go on, and stops.
bool ItemLimitReached();
// Whether the last run stopped there, short of its target.
bool RunStoppedAtItemLimit();

// True when a run of these settings could never end: its stop rule does not hold
// at the start and no item the switches allow is worth more than 0 gp. (With
// every category off the run ends at once, empty.) Applies the settings.
bool RunNeverEnds(const RunSettings& settings);

// A run's hold on the module state it writes through: the dice seeded if the
// settings say so, the settings applied, and OutFile the run's stream while it
// lasts and what was there before afterwards (the menu's device).
class RunScope {
 public:
  RunScope(const RunSettings& settings, common::TextSink& out);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  common::TextSink* before_;
};

// The listener that is told of the run's items, for as long as the run lasts.
struct ListenerScope {
  explicit ListenerScope(generation::ItemListener* listener);
  ~ListenerScope();
  ListenerScope(const ListenerScope&) = delete;
  ListenerScope& operator=(const ListenerScope&) = delete;
};

// The report's first line, on the printer and (after a blank) on the screen.
inline constexpr std::string_view ReportHeading = "Magical Treasure";

// The footer, each line after indent: an empty line, the number of items and
// their total value, as the run state has them.
void WriteFooter(common::TextSink& out, std::string_view indent);

// The whole report to out in the settings' format; in text, the printer report.
// With the hoard tools (a budget, shares, grouping), HoardReport's.
void PrinterReport(const RunSettings& settings, common::TextSink& out);

// The report in the main window, a page at a time, with pauses for a key; out is the console.
void ConsoleReport(const RunSettings& settings, common::TextSink& out);

}  // namespace quorvane::report
