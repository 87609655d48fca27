#pragma once
// Batch reports on standard output, and the data-file check.

#include <cstdint>
#include <limits>

#include "common/sinks.hpp"
#include "shell/options.hpp"
#include "tables/check.hpp"

namespace quorvane::shell {

// One report as --count or --value asks, in its format, on standard output; a
// report that could never end is refused (exit status 65).
void RunBatchReport(const CommandLine& line);

// The same report into out, on the loaded tables, with the settings applied and
// the dice seeded with seed. A report that reaches itemLimit items before its
// target stops there and returns true. On any failure the generation's hooks
// are taken off again, so the next report starts clean.
bool WriteBatchReport(const CommandLine& line, std::uint32_t seed, common::TextSink& out,
                      std::int32_t itemLimit = std::numeric_limits<std::int32_t>::max());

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
