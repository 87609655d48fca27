#pragma once
// Batch reports on standard output, and the data-file check.

#include "shell/options.hpp"
#include "tables/check.hpp"

namespace quorvane::shell {

// One report as --count or --value asks, text or JSON, on standard output; a
// report that could never end is refused (exit status 65).
void RunBatchReport(const CommandLine& line);

// Loads the data file and prints its summary and warnings, as text or JSON; a
// file that does not load ends with its run-time error (as JSON: on standard
// output, with the same exit status).
void RunCheck(const CommandLine& line);

// The loaded tables' summary with every warning: the tables' own and the
// categories' whose items are all worth nothing.
tables::CheckSummary DataCheckSummary();

// Loads the data file and prints the odds of the draw under the settings, as
// text or JSON.
void RunOdds(const CommandLine& line);

}  // namespace quorvane::shell
