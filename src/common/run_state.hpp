#pragma once
// The state of the report run in progress, owned by the report run and read by
// the item draw. The counts are 64-bit: a value report on nearly worthless items
// runs past 2^31 items, and is still counted and stopped right.

#include <cstdint>

namespace quorvane::common {

extern std::int64_t ItemCount;
extern std::int64_t CountTarget;
extern double TotalValue;   // hundreds of gold pieces
extern double ValueTarget;  // gold pieces

// Everything above back to 0 (a new run, and tests).
void ResetRunState();

}  // namespace quorvane::common
