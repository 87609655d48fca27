/*
 * Defines the program-wide settings with their start values; the reset repeats those values, so
 * both lists must change together.
 */
#include "common/settings.hpp"

namespace quorvane::common {

CategorySwitches IncludeFlags = AllCategoriesOn;
bool PrintValue = true;
bool ToConsole = false;
double ValueModifier = 1.0;
TextSink* OutFile = nullptr;

void ResetSettings() {
  IncludeFlags = AllCategoriesOn;
  PrintValue = true;
  ToConsole = false;
  ValueModifier = 1.0;
  OutFile = nullptr;
}

}  // namespace quorvane::common
