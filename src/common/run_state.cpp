/*
 * Defines a report run's totals and targets as plain globals, with one reset for all four.
 */
#include "common/run_state.hpp"

namespace quorvane::common {

std::int64_t ItemCount = 0;
std::int64_t CountTarget = 0;
double TotalValue = 0;
double ValueTarget = 0;

void ResetRunState() {
  ItemCount = 0;
  CountTarget = 0;
  TotalValue = 0;
  ValueTarget = 0;
}

}  // namespace quorvane::common
