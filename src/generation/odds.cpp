#include "generation/odds.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

#include "common/json.hpp"
#include "common/settings.hpp"
#include "common/writing.hpp"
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

std::string Padded(std::string_view text, int width) {
  std::string out;
  common::AppendPadded(out, text, width);
  return out;
}

std::string Percent(const Chance& chance) { return common::FormatFixed(chance.Value() * 100, 4); }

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

// Whether a row that the given row rolls reach can give an item worth more than
// 0 gp at the modifier: a base value above 0, or a code whose handler has a value
// for those rolls (no handler's value is ever below 0, so a mean above 0 means
// some item above 0). Not as the report rounds it: the stop rule adds the
// values unrounded, so items of 0.1 gp each still end a run.
bool RowWorthSomething(int table, int row, const RollRange& rolls) {
  if (rolls.Count() <= 0) return false;
  const tables::ItemRow& item = tables::ItemTables[table][row];
  if (const int code = tables::RefinementCodeOf(item)) return RefinementExpectedValue(-code, rolls.Low, rolls.High) > 0;
  // The product the run adds to its total, so that one that comes to 0 counts as 0.
  const double modified = item.Value * common::ValueModifier;
  return modified * 100 > 0;
}

bool TableWorthSomething(int table) {
  for (int r = 1; r <= tables::RowCount(table); ++r) {
    if (RowWorthSomething(table, r, RowRolls(table, r))) return true;
  }
  return false;
}

// The switched-on categories that have no item worth more than 0 gp.
std::vector<int> WorthlessSwitchedOnCategories() {
  std::vector<int> worthless;
  for (int c = 1; c <= common::CategoryCount; ++c) {
    if (common::IncludeFlags[static_cast<std::size_t>(c)] && !CategoryWorthSomething(c)) worthless.push_back(c);
  }
  return worthless;
}

// The gold pieces a row gives at the modifier: its value as the report rounds
// it, or its code's mean for the rolls that reach it.
std::string RowValueText(int table, int row, const RollRange& rolls) {
  const tables::ItemRow& item = tables::ItemTables[table][row];
  const double gp = MeanRowValue(table, row, rolls) * common::ValueModifier * 100;
  return tables::RefinementCodeOf(item) != 0 ? common::FormatFixed(gp, 2) : common::FormatRounded(gp, 0);
}

std::string ModifierText() { return common::FormatRounded(common::ValueModifier * 100, 0); }

}  // namespace

bool CategoryWorthSomething(int category) {
  for (int t = 1; t <= tables::TableCount; ++t) {
    if (CategoryOfTable(t) == category && TableWorthSomething(t)) return true;
  }
  return false;
}

bool AnyItemWorthSomething() {
  for (int t = 1; t <= tables::TableCount; ++t) {
    if (TableChance(t).Numerator != 0 && TableWorthSomething(t)) return true;
  }
  return false;
}

std::vector<tables::CheckWarning> WorthlessCategoryWarnings() {
  std::vector<tables::CheckWarning> warnings;
  for (int c = 1; c <= common::CategoryCount; ++c) {
    if (CategoryWorthSomething(c)) continue;
    int first = 0, last = 0;
    for (int t = 1; t <= tables::TableCount; ++t) {
      if (CategoryOfTable(t) != c) continue;
      if (first == 0) first = t;
      last = t;
    }
    const std::string tablesText = first == last ? "table " + std::to_string(first)
                                                 : "tables " + std::to_string(first) +
                                                       (last == first + 1 ? " and " : " to ") + std::to_string(last);
    warnings.push_back({tables::ItemTables[first][1].Line,
                        "category " + std::string(CategoryName(c)) + " (" + tablesText +
                            "): every item is worth nothing, so a report of this category alone would never end"});
  }
  return warnings;
}

namespace {

std::string BelowZeroText(double expected) {
  return "the expected value of an item is " + common::FormatFixed(expected, 2) +
         " gp, below 0, so a report may never end: its total has to rise above 0 (above its target in a value "
         "report)";
}

}  // namespace

std::vector<tables::CheckWarning> BelowZeroWarnings() {
  const double expected = ExpectedItemValue();
  if (!(expected < 0)) return {};
  int line = 0;
  for (int t = 1; t <= tables::TableCount && line == 0; ++t) {
    if (TableChance(t).Numerator == 0) continue;
    for (int r = 1; r <= tables::RowCount(t) && line == 0; ++r) {
      const tables::ItemRow& row = tables::ItemTables[t][r];
      if (tables::RefinementCodeOf(row) == 0 && row.Value < 0 && RowRolls(t, r).Count() > 0) line = row.ValueLine;
    }
  }
  return {
      {line, BelowZeroText(expected)}
  };
}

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

DrawOdds WorkOutOdds() {
  DrawOdds odds;
  odds.ModifierPercent = ModifierText();
  for (int t = 1; t <= tables::TableCount; ++t) {
    const Chance table = TableChance(t);
    if (table.Numerator == 0) continue;
    TableOdds& tableOdds = odds.Tables.emplace_back(TableOdds{t, table, {}});
    for (int r = 1; r <= tables::RowCount(t); ++r) {
      const tables::ItemRow& row = tables::ItemTables[t][r];
      const RollRange rolls = RowRolls(t, r);
      const int code = tables::RefinementCodeOf(row);
      tableOdds.Rows.push_back({r, row.Name, RowChance(table, rolls), code,
                                code != 0 ? RefinementDescription(-code) : std::string_view{},
                                RowValueText(t, r, rolls)});
    }
  }
  odds.ExpectedGp = ExpectedItemValue();
  odds.WorthlessCategories = WorthlessSwitchedOnCategories();
  odds.AnyItemWorthSomething = AnyItemWorthSomething();
  return odds;
}

std::string OddsText(const DrawOdds& odds) {
  std::string text = "Chance per item of every table and row (switched-on categories only), values in gp at modifier " +
                     odds.ModifierPercent + "%\n";
  for (const TableOdds& table : odds.Tables) {
    text += "\nTable " + std::to_string(table.Table) + " (" + std::string(CategoryName(CategoryOfTable(table.Table))) +
            ")  " + Padded(Percent(table.PerItem), 9) + "%  " + Fraction(table.PerItem) + "\n";
    for (const RowOdds& row : table.Rows) {
      std::string what = row.Name;
      std::string value = row.ValueGp + " gp";
      if (row.Code != 0) {
        if (!what.empty()) what += "  ";
        what += "[code " + std::to_string(row.Code) + ": " + std::string(row.CodeText) + "]";
        value = "mean " + value;
      }
      std::string line = "  row " + Padded(std::to_string(row.Row), 2) + "  " + Padded(Percent(row.PerItem), 9) +
                         "%  " + Fraction(row.PerItem);
      line.append(line.size() < 38 ? 38 - line.size() : 1, ' ');
      line += Padded(value, 17) + "  " + what + "\n";
      text += line;
    }
  }
  text += "\nExpected value per item: " + common::FormatFixed(odds.ExpectedGp, 2) + " gp (modifier " +
          odds.ModifierPercent + "%)\n";
  if (odds.ExpectedGp < 0) text += "Warning: " + BelowZeroText(odds.ExpectedGp) + ".\n";
  if (!odds.WorthlessCategories.empty()) {
    text += "Categories whose items are all worth nothing:";
    for (std::size_t i = 0; i < odds.WorthlessCategories.size(); ++i) {
      text += (i == 0 ? " " : ", ") + std::string(CategoryName(odds.WorthlessCategories[i]));
    }
    text += "\n";
  }
  if (!odds.AnyItemWorthSomething) text += common::Capitalised(NothingWorthText) + ".\n";
  return text;
}

std::string OddsJson(const DrawOdds& odds) {
  common::JsonWriter json;
  json.BeginObject().Key("modifier_percent").RawNumber(odds.ModifierPercent).Key("tables").BeginArray();
  const auto chance = [&json](const Chance& c) {
    json.Key("percent").RawNumber(Percent(c));
    json.Key("numerator").Number(static_cast<std::int64_t>(c.Numerator));
    json.Key("denominator").Number(static_cast<std::int64_t>(c.Denominator));
  };
  for (const TableOdds& table : odds.Tables) {
    json.BeginObject()
        .Key("table")
        .Number(table.Table)
        .Key("category")
        .String(CategoryName(CategoryOfTable(table.Table)));
    chance(table.PerItem);
    json.Key("rows").BeginArray();
    for (const RowOdds& row : table.Rows) {
      json.BeginObject().Key("row").Number(row.Row).Key("name").String(row.Name);
      chance(row.PerItem);
      if (row.Code != 0) {
        json.Key("code").Number(row.Code).Key("code_text").String(row.CodeText);
        json.Key("mean_value_gp").RawNumber(row.ValueGp);
      } else {
        json.Key("value_gp").RawNumber(row.ValueGp);
      }
      json.EndObject();
    }
    json.EndArray().EndObject();
  }
  json.EndArray();
  json.Key("expected_value_gp").RawNumber(common::FormatFixed(odds.ExpectedGp, 2));
  json.Key("worthless_categories").BeginArray();
  for (const int c : odds.WorthlessCategories) json.String(CategoryName(c));
  json.EndArray();
  json.Key("any_item_worth_something").Bool(odds.AnyItemWorthSomething);
  json.EndObject();
  return json.Text();
}

}  // namespace quorvane::generation
