#pragma once
// Options 11 to 13: the value modifier and the two report runs.

#include "report/run_settings.hpp"

namespace quorvane::shell {

void AskValueModifier();
void AskItemCount();
void AskValueTarget();

// The report run of these settings that matches the current device.
void RunReport(const report::RunSettings& settings);

}  // namespace quorvane::shell
