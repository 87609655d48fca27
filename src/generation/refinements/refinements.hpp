#pragma once
// The refinement handlers, one per code -1 to -63, reached through one table.

#include <array>
#include <string_view>

#include "tables/item_tables.hpp"

namespace quorvane::generation {

using tables::RefinementCodeCount;

struct Refinement {
  // Completes the item: appends its text, sets its base value.
  void (*Run)();
  // The mean base value it gives when the row roll lies in lowRoll..highRoll
  // (some handlers decide by it), for the odds.
  double (*ExpectedValue)(int lowRoll, int highRoll);
};

// A code's handler and a few words on what it makes ("scroll of spells").
struct RefinementEntry {
  const Refinement* Handler;
  std::string_view Description;
};

// Refinements[n] completes a row with code -n; entry 0 is empty.
extern const std::array<RefinementEntry, RefinementCodeCount + 1> Refinements;

// Runs the handler of code -n, n from 1 to 63.
void RunRefinement(int n);

// The mean base value of code -n's items for row rolls lowRoll..highRoll.
double RefinementExpectedValue(int n, int lowRoll, int highRoll);

// What code -n makes, in a few words.
std::string_view RefinementDescription(int n);

}  // namespace quorvane::generation
