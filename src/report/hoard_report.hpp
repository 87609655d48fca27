#pragma once
// A batch report with the hoard tools: held within a budget, split into shares,
// alike items grouped. The items are made as in every report; what is listed,
// and how, follows the settings.

#include <cstdint>
#include <optional>

#include "common/sinks.hpp"
#include "report/formats.hpp"
#include "report/hoard.hpp"

namespace quorvane::report {

struct HoardSettings {
  std::optional<std::int32_t> BudgetGp;  // --budget: the report's own stop rule
  double TolerancePercent = DefaultTolerancePercent;
  int Shares = 0;      // --split: 0, or LeastShares to MostShares
  bool Group = false;  // --group
  bool Any() const { return BudgetGp || Shares != 0 || Group; }
};

// The whole report to out, in the format, with the run state set as for
// PrinterReport (without a budget, its count or value target ends the run).
// The settings are checked: a grouped report does not explain its items,
// since a grouped line stands for items drawn with dice of their own.
void HoardReport(const HoardSettings& settings, const OutputFormat& format, common::TextSink& out,
                 FormatContext context);

}  // namespace quorvane::report
