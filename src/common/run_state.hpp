#pragma once
// The state of the report run in progress, owned by the report run and read by
// the item draw. The counts are 32-bit, so long runs are counted and stopped right.

#include <cstdint>

namespace quorvane::common {

extern std::int32_t ItemCount;
extern std::int32_t CountTarget;
extern double TotalValue;   // hundreds of gold pieces
extern double ValueTarget;  // gold pieces

// Everything above back to 0 (a new run, and tests).
void ResetRunState();

}  // namespace quorvane::common
