#pragma once
// A run's plan: what the item routines look up instead of working it out again
// for every item, made at the start of a run from the loaded tables and the
// settings the run has set (the switches, the modifier), owned by the run and
// dropped after it. Neither changes during a run, so nothing in it can go
// stale. It is derived from the routines' own rules (CategoryOfRoll, RowOfRoll,
// TryRowSteps), never a second copy of them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::generation {

// One row as the plan has it.
struct PlannedRow {
  std::uint32_t NamedAt = 0;  // in the plan's texts: the prefix and the name
  std::uint8_t NamedLength = 0;
  std::uint8_t PrefixLength = 0;
  std::int8_t Code = 0;  // its refinement code, 0 for none
  bool Fits = false;     // its value rounds to a 32-bit whole number
  // Every item of the row is this one (the row's steps draw no die): the
  // finished text at FinishedAt and the value after the modifier.
  bool Kept = false;
  std::uint8_t FinishedLength = 0;
  std::uint32_t FinishedAt = 0;
  double Value = 0;  // hundreds of gold pieces
};

class RunPlan {
 public:
  // From the tables and the settings as they stand.
  RunPlan();

  bool AnyCategoryOn() const { return anyCategoryOn_; }
  int CategoryOfRoll(int roll) const { return categoryByRoll_[static_cast<std::size_t>(roll)]; }
  int RowOfRoll(int table, int roll) const {
    return rowByRoll_[static_cast<std::size_t>(table)][static_cast<std::size_t>(roll)];
  }
  // Whether the row that the roll chooses is kept: RowOfRoll's row's Kept, in
  // the same place as the row, so that a run's step knows it with one look.
  bool KeptOfRoll(int table, int roll) const {
    return keptByRoll_[static_cast<std::size_t>(table)][static_cast<std::size_t>(roll)];
  }
  const PlannedRow& Row(int table, int row) const {
    return rows_[static_cast<std::size_t>(table)][static_cast<std::size_t>(row)];
  }
  // The text at a row's offset; at least 80 characters can be read from it.
  const char* TextAt(std::uint32_t at) const { return texts_.data() + at; }
  std::string_view NamedText(const PlannedRow& row) const { return {TextAt(row.NamedAt), row.NamedLength}; }
  std::string_view FinishedText(const PlannedRow& row) const { return {TextAt(row.FinishedAt), row.FinishedLength}; }

 private:
  using ByRoll = std::array<std::uint8_t, 101>;  // by d100 result, 1 to 100
  std::uint32_t Keep(std::string_view text);

  bool anyCategoryOn_ = false;
  ByRoll categoryByRoll_{};
  std::array<ByRoll, tables::TableCount + 1> rowByRoll_{};
  std::array<std::array<bool, 101>, tables::TableCount + 1> keptByRoll_{};
  std::array<std::array<PlannedRow, tables::MaxRows + 1>, tables::TableCount + 1> rows_{};
  std::string texts_;
};

// The plan of the run in progress, which the item routines follow; none outside
// a run, where every item takes its full steps.
extern const RunPlan* ActivePlan;

// Puts a plan in force for as long as it lasts.
class PlanScope {
 public:
  explicit PlanScope(const RunPlan& plan) { ActivePlan = &plan; }
  ~PlanScope() { ActivePlan = nullptr; }
  PlanScope(const PlanScope&) = delete;
  PlanScope& operator=(const PlanScope&) = delete;
};

}  // namespace quorvane::generation
