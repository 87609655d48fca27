#pragma once
// The exact chances of the draw, worked out from the switches and the tables
// instead of by rolling.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/check.hpp"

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

// Whether category c (1 to 8), its switch aside, has a row that some roll reaches
// and that can give an item worth more than 0 gp at the modifier, however little
// (a refinement code counts when its handler gives a value).
bool CategoryWorthSomething(int category);

// The same over the categories switched on: without such an item the stop rule
// never holds, so a report would never end.
bool AnyItemWorthSomething();

// For the data check: a warning for each category, its switch aside, whose items
// are all worth nothing, at the line where its first table begins.
std::vector<tables::CheckWarning> WorthlessCategoryWarnings();

// For the data check: a warning when the expected value of an item under the
// switches is below 0, so that a report may never end (it is not refused: it
// may end, and Ctrl-C ends it), at the first row whose value is below 0.
std::vector<tables::CheckWarning> BelowZeroWarnings();

// Why such a report is refused.
inline constexpr std::string_view NothingWorthText =
    "no item under these switches is worth anything, so a report would never end";

// The odds of one item under the switches and the modifier, worked out once:
// every table the switches allow and its rows, each with its chance and its
// value in gold pieces after the modifier (a code's mean), the expected value
// of one item, and the switched-on categories whose items are all worth
// nothing. The text and the JSON document are two renderings of it.
struct RowOdds {
  int Row = 0;
  std::string Name;
  Chance PerItem;
  int Code = 0;  // 0: none
  std::string_view CodeText;
  std::string ValueGp;  // as written: whole for a value, two decimals for a code's mean
};
struct TableOdds {
  int Table = 0;
  Chance PerItem;
  std::vector<RowOdds> Rows;
};
struct DrawOdds {
  std::string ModifierPercent;  // as written
  std::vector<TableOdds> Tables;
  double ExpectedGp = 0;
  std::vector<int> WorthlessCategories;
  bool AnyItemWorthSomething = false;
};
DrawOdds WorkOutOdds();

// The odds as the text of --odds, and as its JSON document.
std::string OddsText(const DrawOdds& odds);
std::string OddsJson(const DrawOdds& odds);

}  // namespace quorvane::generation
