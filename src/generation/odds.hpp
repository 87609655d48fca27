#pragma once
// The exact chances of the draw, worked out from the switches and the tables
// instead of by rolling.

#include <cstdint>
#include <string>

namespace quorvane::generation {

// A chance as an exact fraction.
struct Chance {
  std::uint64_t Numerator = 0;
  std::uint64_t Denominator = 1;
  double Value() const { return static_cast<double>(Numerator) / static_cast<double>(Denominator); }
};

// The chance that one item comes from table t (1 to 21), and from row r of it;
// at least one category must be on.
Chance TableChance(int table);
Chance RowChance(int table, int row);

// The expected value of one item in gold pieces after the modifier.
double ExpectedItemValue();

// Every table and row with its chance, and the expected value of one item in
// gold pieces after the modifier.
std::string DescribeOdds();

}  // namespace quorvane::generation
