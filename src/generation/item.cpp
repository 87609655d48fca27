#include "generation/item.hpp"

#include "common/run_state.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/refinements/refinements.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::generation {

std::string ItemLine;
double ItemValue = 0;
std::int16_t Charges = 0;

namespace {

ItemListener* Listener = nullptr;

// The value column: "Gp. Value: " ends in column 69 unless the text reaches
// past column 58, then follows it directly; the value takes 7 columns.
void WriteValueColumn() {
  static std::string column;  // kept, so the hot path allocates nothing
  column.clear();
  common::AppendPadded(column, "Gp. Value: ", 69 - static_cast<int>(ItemLine.size()));
  common::AppendRounded(column, ItemValue * 100, 7);
  common::OutFile->Write(column);
}

std::string RowLocation() {
  return tables::DataFileName + " table " + std::to_string(TableNo) + " row " + std::to_string(RowNo);
}

}  // namespace

void AppendToItemLine(std::string_view text) {
  ItemLine.append(text.substr(0, ItemLineLength - std::min(ItemLine.size(), ItemLineLength)));
}

void SetItemListener(ItemListener* listener) { Listener = listener; }

void ResetGeneration() {
  ItemLine.clear();
  ItemValue = 0;
  Charges = 0;
  LastRoll = 0;
  TableNo = 0;
  RowNo = 0;
  ClearScript();
  RecordRolls(nullptr);
  Listener = nullptr;
}

void AddNamePrefix() {
  Charges = 0;
  switch (TableNo) {
    case 1: AppendToItemLine("Potion of "); break;
    case 3: AppendToItemLine("Scroll of "); break;
    case 4: AppendToItemLine("Scroll of Protection-"); break;
    case 5:
    case 6: AppendToItemLine("Ring of "); break;
    case 7:
      if (RowNo <= 12) {
        AppendToItemLine("Rod of ");
        Charges = static_cast<std::int16_t>(50 - Roll(10, RollFor::Charges));
      } else {
        AppendToItemLine("Staff ");
        Charges = static_cast<std::int16_t>(25 - Roll(6, RollFor::Charges));
      }
      break;
    case 8:
      if (RowNo >= 3) AppendToItemLine("Wand of ");
      Charges = static_cast<std::int16_t>(100 - Roll(20, RollFor::Charges));
      break;
    case 18:
    case 19: AppendToItemLine("Sword"); break;
    default: break;
  }
}

void FinishItem() {
  const tables::ItemRow& row = tables::ItemTables[TableNo][RowNo];
  AppendToItemLine(row.Name);
  const double rounded = common::RoundHalfAway(row.Value);
  if (!common::FitsWhole32(rounded, common::WholeRange::Full))
    common::RaiseRuntimeError(common::InvalidRealError, RowLocation());
  if (const int code = tables::RefinementCodeOf(row)) {
    RunRefinement(-code);
  } else {
    ItemValue = row.Value;
  }
  if (Charges != 0) {
    std::string text = "  ";
    common::AppendWhole(text, Charges);
    text += " Charges";
    AppendToItemLine(text);
  }
  ItemValue *= common::ValueModifier;
  common::OutFile->Write(ItemLine);
  if (common::PrintValue) WriteValueColumn();
  common::TotalValue += ItemValue;
  ++common::ItemCount;
  common::OutFile->WriteLineEnd();
  if (Listener != nullptr) {
    Listener->ItemFinished(
        FinishedItem{ItemLine, ItemValue * 100, CategoryOfTable(TableNo), TableNo, RowNo, RecordedRolls()});
  }
  ItemLine.clear();
}

}  // namespace quorvane::generation
