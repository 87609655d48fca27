#pragma once
// The refinement handlers, one per code -1 to -63, reached through one table.

#include <array>

namespace quorvane::generation {

inline constexpr int RefinementCodeCount = 63;

using RefinementHandler = void (*)();

// RefinementHandlers[n] completes a row with code -n; an empty slot is a code
// whose handler is not written yet.
extern const std::array<RefinementHandler, RefinementCodeCount + 1> RefinementHandlers;

// Runs the handler of code -n; a code without one appends nothing and sets the
// base value 0.
void RunRefinement(int n);

}  // namespace quorvane::generation
