#pragma once
// Report runs: items until the run's target is reached, then the footer.

#include <string_view>

#include "common/sinks.hpp"

namespace quorvane::report {

// The stop test: the count is reached and the total is above the value target.
bool RunFinished();

// True when the run, as its state stands, could never end: its stop rule does not
// hold yet and no item the switches allow is worth more than 0 gp. (With every
// category off the run ends at once, empty.)
bool RunNeverEnds();

// The report's first line, on the printer and (after a blank) on the screen.
inline constexpr std::string_view ReportHeading = "Magical Treasure";

// The footer, each line after indent: an empty line, the number of items and
// their total value, as the run state has them.
void WriteFooter(common::TextSink& out, std::string_view indent);

// The whole report to OutFile on the printer (or a batch stream).
void PrinterReport();

// The report in window 2, a page at a time, with pauses for a key.
void ConsoleReport();

}  // namespace quorvane::report
