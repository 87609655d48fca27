#pragma once
// Report runs: items until the run's target is reached, then the footer. A run
// takes its settings and the stream it writes to as arguments.

#include "common/sinks.hpp"
#include "report/run_settings.hpp"

namespace quorvane::report {

// The module state that the item routines read (the switches, the value column,
// the modifier, the run state), set from the settings: the one place that does
// it, at the start of every run.
void ApplyRunSettings(const RunSettings& settings);

// The stop test: the count is reached and the total is above the value target.
bool RunFinished();

// True when a run of these settings could never end: its stop rule does not hold
// at the start and no item the switches allow is worth more than 0 gp. (With
// every category off the run ends at once, empty.) Applies the settings.
bool RunNeverEnds(const RunSettings& settings);

// The whole report to out in the settings' format; in text, the printer report.
void PrinterReport(const RunSettings& settings, common::TextSink& out);

// The report in the main window, a page at a time, with pauses for a key; out is the console.
void ConsoleReport(const RunSettings& settings, common::TextSink& out);

}  // namespace quorvane::report
