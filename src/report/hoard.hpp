#pragma once
// The hoard tools of the batch report: a total held within a budget, the items
// dealt into even shares, and alike items listed once. Pure rules over values;
// the run and the formats use them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quorvane::report {

// --budget: the first and last budgets, in whole gold pieces. The upper bound is
// --value's, so that a report's total stays well within what the footer rounds.
inline constexpr std::int32_t LeastBudgetGp = 1;
inline constexpr std::int32_t MostBudgetGp = 29999999;
inline constexpr double DefaultTolerancePercent = 5;
// How many draws in a row that do not raise the total end a budget's report.
inline constexpr std::int32_t MostFruitlessDraws = 10000;

// What a budget's report ended with.
enum class BudgetEnd {
  WithinTolerance,  // what is left is at most the tolerance
  Fruitless,        // MostFruitlessDraws draws in a row did not raise the total
};

// The rule of a report held within a budget. Totals and values are in gold
// pieces as the footer adds them: after the modifier and before rounding.
class BudgetRule {
 public:
  BudgetRule(std::int32_t budgetGp, double tolerancePercent);

  // Whether a drawn item is kept, given the report's total without it and with
  // it: an item worth 0 or less always is, any other only when the total with
  // it stays within the budget. Counts the draws in a row that did not raise
  // the total.
  bool Keeps(double itemGp, double totalGp, double totalWithItemGp);

  // Whether the report ends before another draw, with this total.
  bool Finished(double totalGp) const { return WithinTolerance(totalGp) || fruitless_ >= MostFruitlessDraws; }
  bool WithinTolerance(double totalGp) const;
  BudgetEnd EndOf(double totalGp) const {
    return WithinTolerance(totalGp) ? BudgetEnd::WithinTolerance : BudgetEnd::Fruitless;
  }

  // What is left of the budget once the total is rounded as the footer rounds it.
  double LeftGp(double totalGp) const;
  std::int32_t BudgetGp() const { return budgetGp_; }
  double TolerancePercent() const { return tolerancePercent_; }

 private:
  std::int32_t budgetGp_;
  double tolerancePercent_;
  std::int32_t fruitless_ = 0;
};

// --split: the fewest and most shares.
inline constexpr int LeastShares = 2;
inline constexpr int MostShares = 20;

struct Share {
  std::vector<std::size_t> Items;  // indices of the items, in their order
  double TotalGp = 0;
};

// The items, by their values, dealt into `count` shares whose totals are as even
// as the deal finds: every item from the most valuable down goes to the poorest
// share (one worth less than 0 to the richest), then an item of the richest and
// one of the poorest share change places, or one moves, while that narrows their
// gap. The same values always give the same shares (ties go to the lower share
// number), and the spread (richest minus poorest) is never more than the
// largest magnitude of an item's value.
std::vector<Share> DealShares(std::span<const double> valuesGp, int count);

// The share of every item (0 for the first), from DealShares.
std::vector<int> ShareOfItems(std::span<const Share> shares, std::size_t itemCount);

// Alike items listed once: the first of them, how many, and their value.
struct ItemGroup {
  std::size_t First = 0;
  std::vector<std::size_t> Items;  // every item of the group, in order
  double TotalGp = 0;
};

// Items with the same text, in the order of their first appearance. With the
// items' shares (empty: none), only alike items of the same share are one group,
// so that every group belongs to one share.
std::vector<ItemGroup> GroupItems(std::span<const std::string_view> texts, std::span<const double> valuesGp,
                                  std::span<const int> shareOf = {});

}  // namespace quorvane::report
