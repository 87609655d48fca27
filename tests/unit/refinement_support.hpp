#pragma once
// Running one refinement handler on a prepared item with scripted dice, and
// what it left behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "generation/dice.hpp"
#include "generation/item.hpp"
#include "generation/refinements/refinements.hpp"
#include "test_support.hpp"

namespace quorvane::testing {

// The item as the handler finds it: the line so far, the row roll, the charges.
// A view, as the tables of cases are written in the test's own statement: those
// tables of many strings built in place are also what g++ 12 at -O3 misreads as
// read before being set (-Wmaybe-uninitialized).
struct Entry {
  std::string_view Line = "Item ";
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
inline Outcome RunCode(int code, const Entry& entry, const std::vector<std::int32_t>& script) {
  generation::ClearScript();
  generation::ItemLine = entry.Line;
  generation::LastRoll = static_cast<std::int16_t>(entry.RowRoll);
  generation::Charges = static_cast<std::int16_t>(entry.Charges);
  generation::ItemValue = -12345.0;  // the previous item's; must be overwritten
  for (const std::int32_t result : script) generation::ScriptRolls({result});
  generation::RunRefinement(-code);
  EXPECT_EQ(generation::ScriptedRollsLeft(), 0u) << "code " << code << ": scripted results left unused";
  return {generation::ItemLine, generation::ItemValue, generation::LastRoll, generation::Charges,
          generation::RollsDrawn()};
}

// A die face as the raw result Roll(n) returns for it: a d100 or d20 of 35 is 34.
constexpr std::int32_t D(int face) { return face - 1; }

inline std::string Chars(std::size_t n) { return std::string(n, 'x'); }

inline constexpr int AsEntered = -1;

// One run of a handler and all it must leave: what the line gains, the base
// value, LastRoll, the charges, and exactly the scripted draws.
struct RefinementCase {
  int Code;
  Entry In;
  std::vector<std::int32_t> Script;  // raw results, exactly the draws expected
  std::string Appended;              // what the line gains (after the cut at 80)
  double Value;
  int LastRoll;
  int Charges = AsEntered;
};

inline std::string Describe(const RefinementCase& c) {
  std::ostringstream out;
  out << "code " << c.Code << ", row roll " << c.In.RowRoll << ", charges " << c.In.Charges << ", entry length "
      << c.In.Line.size() << ", raw results {";
  for (std::size_t i = 0; i < c.Script.size(); ++i) out << (i ? ", " : "") << c.Script[i];
  out << "}";
  return out.str();
}

inline void CheckRefinementCases(const std::vector<RefinementCase>& cases) {
  for (const RefinementCase& c : cases) {
    const std::string where = Describe(c);
    Outcome out;
    try {
      out = RunCode(c.Code, c.In, c.Script);
    } catch (const std::logic_error& e) {
      // A die of the wrong size, or dice in the wrong order, meet a scripted result outside their range.
      ADD_FAILURE() << where << ": " << e.what();
      continue;
    }
    EXPECT_EQ(out.Line, std::string(c.In.Line) + c.Appended) << where;
    EXPECT_DOUBLE_EQ(out.Value, c.Value) << where;
    EXPECT_EQ(out.LastRoll, c.LastRoll) << where;
    EXPECT_EQ(out.Charges, c.Charges == AsEntered ? c.In.Charges : c.Charges) << where;
    EXPECT_EQ(out.Draws, c.Script.size()) << where;
  }
}

}  // namespace quorvane::testing
