#pragma once
// Batch reports on standard output, and the data-file check.

#include "shell/options.hpp"

namespace quorvane::shell {

// One report as --count or --value asks, text or JSON, on standard output.
void RunBatchReport(const CommandLine& line);

// Loads the data file and prints its summary.
void RunCheck();

// Loads the data file and prints the odds of the draw under the settings.
void RunOdds();

}  // namespace quorvane::shell
