/*
 * Turns d100 rolls into the table and row of one item. The category and sub-table bounds are
 * written once, as constants, and both the searches here and the lookup array for draws come from
 * them. ChooseTable has to run before ChooseRow, which reads the TableNo it leaves; both overwrite
 * LastRoll. The odds code calls the same roll functions, so a changed bound moves the draws and
 * the reported chances together.
 */
#include "generation/draw.hpp"

#include <array>
#include <stdexcept>

#include "common/settings.hpp"
#include "generation/dice.hpp"
#include "generation/item_steps.hpp"
#include "generation/run_plan.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::generation {

std::uint8_t TableNo = 0;
std::uint8_t RowNo = 0;

namespace {

struct SubTable {
  int Below;  // taken when the sub-table roll is below this
  int Table;
};

// Unused SubTables entries are zero; the search never reaches them, because the last used bound,
// 101, is above every d100 roll.
struct Category {
  int Below;  // taken when the category roll is below this and the switch is on
  std::array<SubTable, 7> SubTables;
};

// Category n is Categories[n - 1]; the last test has no bound of its own.
// clang-format off
constexpr std::array<Category, common::CategoryCount> Categories = {{
    {21,  {{{66, 1}, {101, 2}}}},
    {36,  {{{86, 3}, {101, 4}}}},
    {41,  {{{68, 5}, {101, 6}}}},
    {46,  {{{41, 7}, {101, 8}}}},
    {61,  {{{15, 9}, {29, 10}, {43, 11}, {57, 12}, {71, 13}, {86, 14}, {101, 15}}}},
    {76,  {{{51, 16}, {101, 17}}}},
    {87,  {{{96, 18}, {101, 19}}}},
    {101, {{{51, 20}, {101, 21}}}},
}};
// clang-format on

constexpr std::array<int, tables::TableCount + 1> TableCategory = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5,
                                                                   5, 5, 5, 5, 5, 6, 6, 7, 7, 8, 8};

constexpr std::array<std::string_view, common::CategoryCount + 1> CategoryNames = {
    "", "potions", "scrolls", "rings", "rods", "misc-magic", "armor", "swords", "misc-weapons"};

// The first bound above the roll wins: in category 5 a roll of 43 fails 15, 29 and 43, passes 57
// and gives table 12.
constexpr int SubTableOf(int category, int roll) {
  for (const SubTable& sub : Categories[static_cast<std::size_t>(category) - 1].SubTables) {
    if (roll < sub.Below) return sub.Table;
  }
  return 0;
}

}  // namespace

namespace draw_detail {

// Index 0 stays 0 in both dimensions, so categories and rolls index it directly.
constinit const std::array<std::array<std::uint8_t, 101>, 9> TableBySubTableRoll = [] {
  std::array<std::array<std::uint8_t, 101>, common::CategoryCount + 1> tables{};
  for (int c = 1; c <= common::CategoryCount; ++c) {
    for (int roll = 1; roll <= 100; ++roll) {
      tables[static_cast<std::size_t>(c)][static_cast<std::size_t>(roll)] =
          static_cast<std::uint8_t>(SubTableOf(c, roll));
    }
  }
  return tables;
}();

void RaiseNoCategoryOn() { throw std::logic_error("ChooseTable with every category switched off"); }
void RaiseNoClosingRow() { throw std::logic_error("item table without a closing row"); }

}  // namespace draw_detail

std::string_view CategoryName(int category) { return CategoryNames[static_cast<std::size_t>(category)]; }

// DrawTable asks this first, since its loop could not end with every switch off.
bool AnyCategoryOn() {
  for (int c = 1; c <= common::CategoryCount; ++c) {
    if (common::IncludeFlags[static_cast<std::size_t>(c)]) return true;
  }
  return false;
}

int CategoryOfTable(int table) { return TableCategory[static_cast<std::size_t>(table)]; }

// A roll whose own category is off passes to the next one switched on: 30 gives category 3 when 2
// is off. With none left above it the result is 0, and DrawTable rolls again.
int CategoryOfRoll(int roll) {
  for (std::size_t c = 0; c < Categories.size(); ++c) {
    if (roll < Categories[c].Below && common::IncludeFlags[c + 1]) return static_cast<int>(c) + 1;
  }
  return 0;
}

int TableOfSubTableRoll(int category, int roll) { return SubTableOf(category, roll); }

// A roll equal to a threshold belongs to a later row.
int RowOfRoll(int table, int roll) {
  const auto& rows = tables::ItemTables[static_cast<std::size_t>(table)];
  for (int r = 1; r <= tables::MaxRows; ++r) {
    if (rows[static_cast<std::size_t>(r)].Threshold > roll) return r;
  }
  return 0;
}

void ChooseTable() {
  // A run looks the rolls up in its plan; outside a run they are worked out.
  RollingDice dice;
  // Cleared first, so TableNo is 0 if the draw throws.
  TableNo = 0;
  TableNo =
      ActivePlan != nullptr ? DrawTable(ByPlan{*ActivePlan}, dice, LastRoll) : DrawTable(ByRules{}, dice, LastRoll);
}

void ChooseRow() {
  RollingDice dice;
  RowNo = 0;
  RowNo = ActivePlan != nullptr ? DrawRow(ByPlan{*ActivePlan}, dice, TableNo, LastRoll)
                                : DrawRow(ByRules{}, dice, TableNo, LastRoll);
}

}  // namespace quorvane::generation
