#pragma once
// Options 11 to 13: the value modifier and the two report runs.

namespace quorvane::shell {

void AskValueModifier();
void AskItemCount();
void AskValueTarget();

// The report run that matches the current device.
void RunReport();

}  // namespace quorvane::shell
