#include "generation/odds.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "common/settings.hpp"
#include "generation/draw.hpp"
#include "generation/refinements/refinements.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::generation {
namespace {

Chance Reduced(std::uint64_t numerator, std::uint64_t denominator) {
  const std::uint64_t divisor = std::gcd(numerator, denominator);
  return divisor == 0 ? Chance{0, 1} : Chance{numerator / divisor, denominator / divisor};
}

// How many of the 100 rolls of each die lead to the table, and to the category at
// all; the draw repeats the category roll until some category is taken.
struct TableRolls {
  int CategoryRolls = 0;  // category rolls that give the table's category
  int TakenRolls = 0;     // category rolls that give any category
  int SubTableRolls = 0;  // sub-table rolls that give the table within its category
};

TableRolls CountTableRolls(int table) {
  TableRolls counts;
  const int category = CategoryOfTable(table);
  for (int roll = 1; roll <= 100; ++roll) {
    const int taken = CategoryOfRoll(roll);
    if (taken != 0) ++counts.TakenRolls;
    if (taken == category) ++counts.CategoryRolls;
    if (TableOfSubTableRoll(category, roll) == table) ++counts.SubTableRolls;
  }
  return counts;
}

// The row rolls that choose row r: a run from the first to the last, or none.
struct RollRange {
  int Low = 0, High = -1;
  int Count() const { return High - Low + 1; }
};

RollRange RowRolls(int table, int row) {
  RollRange range;
  for (int roll = 1; roll <= 100; ++roll) {
    if (RowOfRoll(table, roll) != row) continue;
    if (range.Count() <= 0) range.Low = roll;
    range.High = roll;
  }
  return range;
}

std::string Percent(const Chance& chance) {
  char text[32];
  std::snprintf(text, sizeof text, "%9.4f%%", chance.Value() * 100);
  return text;
}

std::string Fraction(const Chance& chance) {
  return std::to_string(chance.Numerator) + "/" + std::to_string(chance.Denominator);
}

}  // namespace

Chance TableChance(int table) {
  const TableRolls counts = CountTableRolls(table);
  if (counts.TakenRolls == 0) return {};
  return Reduced(std::uint64_t(counts.CategoryRolls) * std::uint64_t(counts.SubTableRolls),
                 std::uint64_t(counts.TakenRolls) * 100);
}

namespace {

Chance RowChance(const Chance& table, const RollRange& rolls) {
  return Reduced(table.Numerator * std::uint64_t(std::max(0, rolls.Count())), table.Denominator * 100);
}

}  // namespace

Chance RowChance(int table, int row) { return RowChance(TableChance(table), RowRolls(table, row)); }

namespace {

// The row's mean base value: its own, or its handler's for the rolls that reach it.
double MeanRowValue(int table, int row, const RollRange& rolls) {
  const tables::ItemRow& item = tables::ItemTables[table][row];
  const int code = tables::RefinementCodeOf(item);
  return code != 0 ? RefinementExpectedValue(-code, rolls.Low, rolls.High) : item.Value;
}

}  // namespace

double ExpectedItemValue() {
  double expected = 0;  // hundreds of gold pieces, before the modifier
  for (int t = 1; t <= tables::TableCount; ++t) {
    const Chance table = TableChance(t);
    if (table.Numerator == 0) continue;
    for (int r = 1; r <= tables::RowCount(t); ++r) {
      const RollRange rolls = RowRolls(t, r);
      expected += RowChance(table, rolls).Value() * MeanRowValue(t, r, rolls);
    }
  }
  return expected * common::ValueModifier * 100;
}

std::string DescribeOdds() {
  std::string text = "Chance per item of every table and row (switched-on categories only)\n";
  for (int t = 1; t <= tables::TableCount; ++t) {
    const Chance table = TableChance(t);
    if (table.Numerator == 0) continue;
    text += "\nTable " + std::to_string(t) + " (" + std::string(CategoryName(CategoryOfTable(t))) + ")  " +
            Percent(table) + "  " + Fraction(table) + "\n";
    for (int r = 1; r <= tables::RowCount(t); ++r) {
      const tables::ItemRow& row = tables::ItemTables[t][r];
      const RollRange rolls = RowRolls(t, r);
      const Chance chance = RowChance(table, rolls);
      const int code = tables::RefinementCodeOf(row);
      std::string what;
      if (code != 0) {
        what = "code " + std::to_string(code);
      } else {
        char gp[32];
        std::snprintf(gp, sizeof gp, "%g gp", row.Value * 100);
        what = gp;
      }
      char line[160];
      std::snprintf(line, sizeof line, "  row %2d  %s  %-13s  %-10s  %s\n", r, Percent(chance).c_str(),
                    Fraction(chance).c_str(), what.c_str(), row.Name.c_str());
      text += line;
    }
  }
  char footer[128];
  std::snprintf(footer, sizeof footer, "\nExpected value per item: %.2f gp (modifier %g%%)\n", ExpectedItemValue(),
                common::ValueModifier * 100);
  text += footer;
  return text;
}

}  // namespace quorvane::generation
