/*
 * Rounds a typed percentage and range-checks it before the cast, since converting a double beyond
 * int's range is undefined.
 */
#include "report/run_settings.hpp"

#include "common/writing.hpp"

namespace quorvane::report {

std::optional<int> ModifierPercentOf(double percent) {
  const double rounded = common::RoundHalfAway(percent);
  if (!(rounded >= LeastModifierPercent && rounded <= MostModifierPercent)) return std::nullopt;  // NaN too
  return static_cast<int>(rounded);
}

}  // namespace quorvane::report
