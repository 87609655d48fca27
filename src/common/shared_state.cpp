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

}  // namespace quorvane::common
