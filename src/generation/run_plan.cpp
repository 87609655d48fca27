#include "generation/run_plan.hpp"

#include "common/writing.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"

namespace quorvane::generation {

const RunPlan* ActivePlan = nullptr;

RunPlan::RunPlan() {
  anyCategoryOn_ = generation::AnyCategoryOn();
  for (int roll = 1; roll <= 100; ++roll) {
    categoryByRoll_[static_cast<std::size_t>(roll)] = static_cast<std::uint8_t>(generation::CategoryOfRoll(roll));
  }
  for (int t = 1; t <= tables::TableCount; ++t) {
    // RowOfRoll for every roll in one pass over the rows: the rolls that earlier
    // rows took are always those below the highest threshold so far, so each row
    // takes the rolls from there up to its own threshold. Made at every report's
    // start, so a short report would otherwise spend its time here.
    const auto& rows = tables::ItemTables[static_cast<std::size_t>(t)];
    ByRoll& byRoll = rowByRoll_[static_cast<std::size_t>(t)];
    int roll = 1;
    for (int r = 1; r <= tables::MaxRows && roll <= 100; ++r) {
      for (; roll < rows[static_cast<std::size_t>(r)].Threshold && roll <= 100; ++roll) {
        byRoll[static_cast<std::size_t>(roll)] = static_cast<std::uint8_t>(r);
      }
    }
    for (; roll <= 100; ++roll) byRoll[static_cast<std::size_t>(roll)] = 0;
    for (int r = 1; r <= tables::RowCount(t); ++r) {
      const tables::ItemRow& itemRow = tables::ItemTables[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)];
      PlannedRow& row = rows_[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)];
      row.Fits = common::FitsWhole32(common::RoundHalfAway(itemRow.Value), common::WholeRange::Full);
      row.Code = static_cast<std::int8_t>(tables::RefinementCodeOf(itemRow));
      const RowTrial trial = TryRowSteps(t, r);
      row.NamedAt = Keep(trial.Named);
      row.NamedLength = static_cast<std::uint8_t>(trial.Named.size());
      row.PrefixLength = static_cast<std::uint8_t>(trial.PrefixLength);
      row.Kept = trial.Drawless;
      if (row.Kept) {
        row.FinishedAt = Keep(trial.Finished);
        row.FinishedLength = static_cast<std::uint8_t>(trial.Finished.size());
        row.Value = trial.Value;
      }
    }
    for (roll = 1; roll <= 100; ++roll) {
      keptByRoll_[static_cast<std::size_t>(t)][static_cast<std::size_t>(roll)] =
          rows_[static_cast<std::size_t>(t)][byRoll[static_cast<std::size_t>(roll)]].Kept;
    }
  }
  // Room to read 80 characters from the last text on.
  texts_.append(ItemLineLength, '\0');
}

std::uint32_t RunPlan::Keep(std::string_view text) {
  const auto at = static_cast<std::uint32_t>(texts_.size());
  texts_.append(text);
  return at;
}

}  // namespace quorvane::generation
