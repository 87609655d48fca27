#include "generation/item.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <ostream>

#include "common/run_state.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item_steps.hpp"
#include "generation/refinements/refinements.hpp"
#include "generation/run_plan.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::generation {

ItemText ItemLine;
double ItemValue = 0;
std::int16_t Charges = 0;

namespace {

ItemOutput* Output = nullptr;

// What AddNamePrefix does for a table's rows from FirstRow on: the text it
// appends and, for rods, staves and wands, the charges MostCharges - Roll(Die).
struct NamePrefix {
  int Table;
  int FirstRow;
  std::string_view Text;
  std::int16_t MostCharges = 0;
  std::int32_t Die = 0;  // 0: no charges
};

// The first line stands for every table not listed.
// clang-format off
constexpr std::array<NamePrefix, 12> NamePrefixes = {{
    {0,  1,  ""},
    {1,  1,  "Potion of "},
    {3,  1,  "Scroll of "},
    {4,  1,  "Scroll of Protection-"},
    {5,  1,  "Ring of "},
    {6,  1,  "Ring of "},
    {7,  1,  "Rod of ",               50,  10},
    {7,  13, "Staff ",                25,  6},
    {8,  1,  "",                      100, 20},
    {8,  3,  "Wand of ",              100, 20},
    {18, 1,  "Sword"},
    {19, 1,  "Sword"},
}};
// clang-format on

// The prefixes again, each in a piece of fixed size for AddNamePrefix to copy whole.
using PrefixPiece = char[24];
struct PrefixPieces {
  PrefixPiece Pieces[NamePrefixes.size()];
};
constexpr PrefixPieces PaddedPrefixes = [] {
  PrefixPieces padded{};
  for (std::size_t i = 0; i < NamePrefixes.size(); ++i) {
    static_assert(sizeof(PrefixPiece) <= ItemText::Slack);
    for (std::size_t c = 0; c < NamePrefixes[i].Text.size(); ++c) padded.Pieces[i][c] = NamePrefixes[i].Text[c];
  }
  return padded;
}();

// The index of the last line for the row's table whose first row it has reached.
constexpr std::uint8_t NamePrefixOf(int table, int row) {
  std::uint8_t found = 0;
  for (std::uint8_t i = 1; i < NamePrefixes.size(); ++i) {
    if (NamePrefixes[i].Table == table && NamePrefixes[i].FirstRow <= row) found = i;
  }
  return found;
}

// The same for every table and row, looked up by AddNamePrefix.
constexpr auto NamePrefixByRow = [] {
  std::array<std::array<std::uint8_t, tables::MaxRows + 1>, tables::TableCount + 1> lines{};
  for (int t = 0; t <= tables::TableCount; ++t) {
    for (int r = 0; r <= tables::MaxRows; ++r)
      lines[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)] = NamePrefixOf(t, r);
  }
  return lines;
}();

// The run-time error of a row whose value does not fit, naming the row. In a
// function of its own, as AppendChargesWords is: its strings would put a
// stack-protector check on every item (the package is built with
// -fstack-protector-strong).
[[noreturn, gnu::noinline]] void RaiseUnfitValue() {
  common::RaiseRuntimeError(common::InvalidRealError, tables::DataFileName + " table " + std::to_string(TableNo) +
                                                          " row " + std::to_string(RowNo));
}

const tables::ItemRow& CurrentRow() { return tables::ItemTables[TableNo][RowNo]; }

// The steps that finish an item after AddNamePrefix, in order: the one list
// that every item follows, and that the run plan follows to make once the item
// of a row whose steps draw no die. A new step goes here, and so reaches every row.
void AppendRowName() { AppendToItemLine(CurrentRow().Name); }

void RefineOrTakeValue() {
  const tables::ItemRow& row = CurrentRow();
  const PlannedRow* planned = ActivePlan != nullptr ? &ActivePlan->Row(TableNo, RowNo) : nullptr;
  const bool fits = planned != nullptr
                        ? planned->Fits
                        : common::FitsWhole32(common::RoundHalfAway(row.Value), common::WholeRange::Full);
  if (!fits) RaiseUnfitValue();
  const int code = planned != nullptr ? planned->Code : tables::RefinementCodeOf(row);
  if (code != 0) {
    RunRefinement(-code);
  } else {
    ItemValue = row.Value;
  }
}

// "  N Charges", apart from the step, which every item takes: no array on its stack.
[[gnu::noinline]] void AppendChargesWords() {
  char text[24] = "  ";
  char* end = std::to_chars(text + 2, text + sizeof text, Charges).ptr;
  end = std::copy_n(" Charges", 8, end);
  AppendToItemLine(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void AppendChargesText() {
  if (Charges != 0) AppendChargesWords();
}

void ApplyModifier() { ItemValue *= common::ValueModifier; }

using Step = void (*)();
constexpr std::array<Step, 4> FinishingSteps = {AppendRowName, RefineOrTakeValue, AppendChargesText, ApplyModifier};

// The steps from the given one on.
void TakeStepsFrom(std::size_t first) {
  for (std::size_t step = first; step < FinishingSteps.size(); ++step) FinishingSteps[step]();
}

// Everything a trial of a row's steps changes, and puts back.
struct ItemState {
  ItemState() : Line(ItemLine), Value(ItemValue), ChargesLeft(Charges), Roll(LastRoll), Table(TableNo), Row(RowNo) {}
  ~ItemState() {
    ItemLine = Line;
    ItemValue = Value;
    Charges = ChargesLeft;
    LastRoll = Roll;
    TableNo = Table;
    RowNo = Row;
  }
  ItemState(const ItemState&) = delete;
  ItemState& operator=(const ItemState&) = delete;
  ItemText Line;
  double Value;
  std::int16_t ChargesLeft;
  std::int16_t Roll;
  std::uint8_t Table, Row;
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const ItemText& text) { return out << std::string_view(text); }

void SetItemOutput(ItemOutput* output) { Output = output; }

void ResetGeneration() {
  ItemLine.clear();
  ItemValue = 0;
  Charges = 0;
  LastRoll = 0;
  TableNo = 0;
  RowNo = 0;
  ClearScript();
  RecordRolls(nullptr);
  Output = nullptr;
}

namespace {

// AddNamePrefix's charges: MostCharges - Roll(Die) for rods, staves and wands, otherwise 0.
void RollCharges(const NamePrefix& prefix) {
  Charges = 0;
  if (prefix.Die != 0) Charges = static_cast<std::int16_t>(prefix.MostCharges - Roll(prefix.Die, RollFor::Charges));
}

}  // namespace

void AddNamePrefix() {
  const std::uint8_t line = NamePrefixByRow[TableNo][RowNo];
  ItemLine.AppendStart(PaddedPrefixes.Pieces[line], NamePrefixes[line].Text.size());
  RollCharges(NamePrefixes[line]);
}

namespace {

// The item handed over by reference, filled in a place of its own rather than
// made on the stack: a temporary whose address is taken would put a
// stack-protector check on every item (the package is built with
// -fstack-protector-strong). Apart from FinishItem, which every item takes.
[[gnu::noinline]] void HandOut() {
  static FinishedItem handed;
  handed.Text = ItemLine;
  handed.ValueGp = ItemValue * 100;
  handed.Category = CategoryOfTable(TableNo);
  handed.Table = TableNo;
  handed.Row = RowNo;
  handed.Rolls = RecordedRolls();
  Output->Item(handed);
}

}  // namespace

namespace item_detail {

void HandOutKept(const RunPlan& plan, const PlannedRow& row) {
  ItemLine.AssignStart(plan.TextAt(row.FinishedAt), row.FinishedLength);
  HandOut();
}

}  // namespace item_detail

namespace {

// The rest of FinishItem: the steps from the given one on, the item counted
// and handed to the output.
void FinishFrom(std::size_t firstStep) {
  TakeStepsFrom(firstStep);
  common::TotalValue += ItemValue;
  ++common::ItemCount;
  // Counted first: the output may look at the run's totals with the item in them.
  if (Output != nullptr) HandOut();
  ItemLine.clear();
}

}  // namespace

void FinishItem() {
  const PlannedRow* planned = ActivePlan != nullptr ? &ActivePlan->Row(TableNo, RowNo) : nullptr;
  // The plan's texts start from the prefix alone, as every item of a run does.
  const bool fromPlan = planned != nullptr && ItemLine.size() == planned->PrefixLength;
  if (fromPlan && planned->Kept) [[likely]] {
    FinishKeptItem(*ActivePlan, *planned, Output);
    return;
  }
  if (fromPlan) {
    ItemLine.AssignStart(ActivePlan->TextAt(planned->NamedAt), planned->NamedLength);  // the name step
    FinishFrom(1);
  } else {
    FinishFrom(0);
  }
}

void MakePlannedItem(const RunPlan& plan, const PlannedRow& row) {
  // The prefix and the name in one copy; the prefix's charges.
  ItemLine.AssignStart(plan.TextAt(row.NamedAt), row.NamedLength);
  RollCharges(NamePrefixes[NamePrefixByRow[TableNo][RowNo]]);
  FinishFrom(1);
}

RowTrial TryRowSteps(int table, int row) {
  const ItemState kept;
  RowTrial trial;
  const DryDice dice;
  ItemLine.clear();
  TableNo = static_cast<std::uint8_t>(table);
  RowNo = static_cast<std::uint8_t>(row);
  AddNamePrefix();
  trial.PrefixLength = ItemLine.size();
  AppendRowName();
  trial.Named = ItemLine;
  // The rest only for a row that needs no handler (which may decide by the row
  // roll, or draw until a die shows what it wants) and no run-time error.
  const tables::ItemRow& itemRow = CurrentRow();
  if (tables::RefinementCodeOf(itemRow) != 0 ||
      !common::FitsWhole32(common::RoundHalfAway(itemRow.Value), common::WholeRange::Full)) {
    return trial;
  }
  TakeStepsFrom(1);
  trial.Drawless = dice.Drawn() == 0;
  trial.Finished = ItemLine;
  trial.Value = ItemValue;
  return trial;
}

}  // namespace quorvane::generation
