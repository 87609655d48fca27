#pragma once
// The refinement handlers, one per code -1 to -63, reached through one table.

#include <array>

namespace quorvane::generation {

inline constexpr int RefinementCodeCount = 63;

struct Refinement {
  // Completes the item: appends its text, sets its base value.
  void (*Run)() = nullptr;
  // The mean base value it gives when the row roll lies in lowRoll..highRoll
  // (some handlers decide by it), for the odds.
  double (*ExpectedValue)(int lowRoll, int highRoll) = nullptr;
};

// Refinements[n] completes a row with code -n; an empty slot is a code whose
// handler is not written yet.
extern const std::array<Refinement, RefinementCodeCount + 1> Refinements;

// Runs the handler of code -n; a code without one appends nothing and sets the
// base value 0.
void RunRefinement(int n);

// The mean base value of code -n's items for row rolls lowRoll..highRoll: 0 for
// a code without a handler, as that is what it gives; NaN if it is not known.
double RefinementExpectedValue(int n, int lowRoll, int highRoll);

}  // namespace quorvane::generation
