/*
 * Defines the settings and the run's counters as globals, with one reset that returns both groups
 * to their initial values.
 */
#include "common/shared_state.hpp"

namespace quorvane::common {

std::array<bool, CategoryCount + 1> IncludeFlags{false, true, true, true, true, true, true, true, true};
bool PrintValue = true;
bool ToConsole = false;
double ValueModifier = 1.0;
TextSink* OutFile = nullptr;

std::int32_t ItemCount = 0;
std::int32_t CountTarget = 0;
double TotalValue = 0;
double ValueTarget = 0;

void ResetSharedState() {
  // This also sets slot 0, which the next line clears again to match the initial value.
  IncludeFlags.fill(true);
  IncludeFlags[0] = false;
  PrintValue = true;
  ToConsole = false;
  ValueModifier = 1.0;
  OutFile = nullptr;
  ItemCount = 0;
  CountTarget = 0;
  TotalValue = 0;
  ValueTarget = 0;
}

}  // namespace quorvane::common
