#pragma once
// A batch report with the hoard tools: held within a budget, split into shares,
// alike items grouped. The items are made as in every report; what is listed,
// and how, follows the settings.

#include "common/sinks.hpp"
#include "report/run_settings.hpp"

namespace quorvane::report {

// The whole report to out in the settings' format, as PrinterReport makes it
// (without a budget, its count or value target ends the run), with what the
// tools add. A grouped report does not explain its items, since a grouped line
// stands for items that drew dice of their own.
void HoardReport(const RunSettings& settings, common::TextSink& out);

}  // namespace quorvane::report
