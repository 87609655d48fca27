#pragma once
// The bodies of the item routines, as templates over where they look things
// up (the run's plan, or the rules outside a run) and how they throw the dice.
// ChooseTable, ChooseRow and FinishItem are these bodies; a report run whose
// checks hold for the whole run (a plan, the dice's detour off) takes them
// fused into one step per item with the lookups in its plan (MakeItemOfRun),
// so the named routines and the run's loop are one definition.

#include <cstdint>

#include "common/run_state.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/run_plan.hpp"

namespace quorvane::generation {

// The lookups of a run: in its plan, made from the rules.
struct ByPlan {
  const RunPlan& Plan;
  bool AnyCategoryOn() const { return Plan.AnyCategoryOn(); }
  int CategoryOfRoll(int roll) const { return Plan.CategoryOfRoll(roll); }
  int RowOfRoll(int table, int roll) const { return Plan.RowOfRoll(table, roll); }
};

// Outside a run: by the rules themselves.
struct ByRules {
  static bool AnyCategoryOn() { return generation::AnyCategoryOn(); }
  static int CategoryOfRoll(int roll) { return generation::CategoryOfRoll(roll); }
  static int RowOfRoll(int table, int roll) { return generation::RowOfRoll(table, roll); }
};

// Roll(100) + 1.
template <typename Dice>
inline std::int16_t Percent(Dice& dice, RollFor what) {
  return static_cast<std::int16_t>(dice.Roll(100, what) + 1);
}

// ChooseTable: category rolls until one gives a category that is on, then the
// category's sub-table roll; the last roll stays in roll.
template <typename Dice, typename Lookup>
inline std::uint8_t DrawTable(const Lookup& look, Dice& dice, std::int16_t& roll) {
  if (!look.AnyCategoryOn()) [[unlikely]]
    draw_detail::RaiseNoCategoryOn();
  for (;;) {
    roll = Percent(dice, RollFor::Category);
    const int category = look.CategoryOfRoll(roll);
    if (category != 0) {
      roll = Percent(dice, RollFor::Table);
      const std::uint8_t table =
          draw_detail::TableBySubTableRoll[static_cast<std::size_t>(category)][static_cast<std::size_t>(roll)];
      if (table != 0) return table;
    }
  }
}

// ChooseRow: the row roll, kept in roll, and the row it chooses.
template <typename Dice, typename Lookup>
inline std::uint8_t DrawRow(const Lookup& look, Dice& dice, int table, std::int16_t& roll) {
  roll = Percent(dice, RollFor::Row);
  const int row = look.RowOfRoll(table, roll);
  if (row == 0) [[unlikely]]
    draw_detail::RaiseNoClosingRow();
  return static_cast<std::uint8_t>(row);
}

// AddNamePrefix and FinishItem for the item of a row of the run's plan that is
// not kept (TableNo, RowNo), ItemLine empty: the prefix and the name from the
// plan, the prefix's charges, then FinishItem's steps after the name.
void MakePlannedItem(const RunPlan& plan, const PlannedRow& row);

namespace item_detail {
// The kept row's item handed to the output with its finished text, when the
// output did not take it whole.
void HandOutKept(const RunPlan& plan, const PlannedRow& row);
}  // namespace item_detail

// FinishItem for a kept row of the plan (TableNo, RowNo): every item of the row
// is the plan's, so its value is the plan's, it is counted and offered to the
// output whole, or handed over with the plan's text.
inline void FinishKeptItem(const RunPlan& plan, const PlannedRow& row, ItemOutput* output) {
  ItemValue = row.Value;
  common::TotalValue += ItemValue;
  ++common::ItemCount;
  // Counted first: the output may look at the run's totals with the item in them.
  if (output != nullptr && !output->KeptItem(TableNo, RowNo)) item_detail::HandOutKept(plan, row);
  ItemLine.clear();
}

// One item of a run whose checks hold throughout: its plan is in force and the
// dice's detour is off (EngineDice), or on only for the record of the draws
// (RecordingDice). ChooseTable, ChooseRow, AddNamePrefix and FinishItem; a kept
// row's item is the plan's, so it takes no name prefix and no steps.
template <typename Dice = EngineDice>
inline void MakeItemOfRun(const RunPlan& plan, ItemOutput& output) {
  const ByPlan look{plan};
  std::int16_t roll = 0;
  std::uint8_t table = 0, row = 0;
  {
    Dice dice;
    table = DrawTable(look, dice, roll);
    row = DrawRow(look, dice, table, roll);
  }
  TableNo = table;
  RowNo = row;
  LastRoll = roll;
  if (plan.KeptOfRoll(table, roll)) [[likely]] {
    FinishKeptItem(plan, plan.Row(table, row), &output);
  } else {
    MakePlannedItem(plan, plan.Row(table, row));
  }
}

}  // namespace quorvane::generation
