#pragma once
// Running one refinement handler on a prepared item with scripted dice, and
// what it left behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "generation/dice.hpp"
#include "generation/item.hpp"
#include "generation/refinements/refinements.hpp"
#include "test_support.hpp"

namespace quorvane::testing {

// The item as the handler finds it: the line so far, the row roll, the charges.
struct Entry {
  std::string Line = "Item ";
  int RowRoll = 50;
  int Charges = 0;
};

// What the handler left: the line, the base value, LastRoll, Charges, and the
// number of numbers it drew.
struct Outcome {
  std::string Line;
  double Value = 0;
  int LastRoll = 0;
  int Charges = 0;
  std::uint64_t Draws = 0;
};

// Runs the handler of code (-1 to -63) with the raw results script (each 0 to
// n-1, as Roll(n) returns them) and fails the test if a scripted result is left
// over. ItemValue starts at a stale value, as between items.
inline Outcome RunCode(int code, const Entry& entry, std::initializer_list<std::int32_t> script) {
  generation::ClearScript();
  generation::ItemLine = entry.Line;
  generation::LastRoll = static_cast<std::int16_t>(entry.RowRoll);
  generation::Charges = static_cast<std::int16_t>(entry.Charges);
  generation::ItemValue = -12345.0;  // the previous item's; must be overwritten
  generation::ScriptRolls(script);
  generation::RunRefinement(-code);
  EXPECT_EQ(generation::ScriptedRollsLeft(), 0u) << "code " << code << ": scripted results left unused";
  return {generation::ItemLine, generation::ItemValue, generation::LastRoll, generation::Charges,
          generation::RollsDrawn()};
}

}  // namespace quorvane::testing
