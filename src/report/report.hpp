#pragma once
// Report runs: items until the run's target is reached, then the footer.

#include <cstdint>

namespace quorvane::report {

// The stop test: the count is reached and the total is above the value target.
bool RunFinished();

// True when the run, as its state stands, could never end: its stop rule does not
// hold yet and no item the switches allow is worth more than 0 gp. (With every
// category off the run ends at once, empty.)
bool RunNeverEnds();

// The whole report to OutFile on the printer (or a batch stream).
void PrinterReport();

// The same, but a run that has made itemLimit items stops there before its
// target, writes its footer and returns true (the server's bound on a report).
bool PrinterReportUpTo(std::int32_t itemLimit);

// The report in window 2, a page at a time, with pauses for a key.
void ConsoleReport();

}  // namespace quorvane::report
