#pragma once
// The shapes most refinement handlers share, so that a handler is its table:
// draw one die and take the outcome the result falls in, or draw a count and
// price it. Each rule also gives its exact mean base value, for the odds.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "generation/dice.hpp"
#include "generation/refinements/refinements.hpp"

namespace quorvane::generation::refinements {

// Roll(Sides) + Lowest; a kept result is stored in LastRoll. What names what the
// die decides, for the record of the draws: a rule's die is written
// D20.For(RollFor::Kind), "a d20 for the kind".
struct Die {
  std::int32_t Sides = 0;
  std::int32_t Lowest = 1;
  bool KeepsRoll = false;
  RollFor What = RollFor::Unnamed;
  constexpr std::int32_t Highest() const { return Lowest + Sides - 1; }
  constexpr Die Kept() const { return {Sides, Lowest, true, What}; }
  constexpr Die For(RollFor what) const { return {Sides, Lowest, KeepsRoll, what}; }
  constexpr bool Named() const { return What != RollFor::Unnamed; }
};

// A die giving lowest..highest, leaving LastRoll alone.
constexpr Die Between(std::int32_t lowest, std::int32_t highest) { return {highest - lowest + 1, lowest, false}; }

inline constexpr Die Percent{100, 1, true};  // RollPercent
inline constexpr Die D20{20, 1, true};
inline constexpr Die D10{10, 1, true};

// Draws the die, recorded under its word; stores the result in LastRoll when
// the die keeps it.
std::int32_t ThrowDie(const Die& die);

// One line of an outcome table: rolls up to Upper (from the line before) give it.
struct Outcome {
  std::int32_t Upper;
  std::string_view Text;
  double Value;  // base value, hundreds of gold pieces
};

// True when the upper rolls rise and the last is highest: every roll has its line.
template <typename Line>
constexpr bool CoversRolls(std::span<const Line> lines, std::int32_t lowest, std::int32_t highest) {
  std::int32_t previous = lowest - 1;
  for (const Line& line : lines) {
    if (line.Upper <= previous) return false;
    previous = line.Upper;
  }
  return previous == highest;
}

// The first line whose upper roll is at or above roll; the last for any roll beyond.
template <typename Line>
const Line& LineOfRoll(std::span<const Line> lines, std::int32_t roll) {
  for (const Line& line : lines) {
    if (roll <= line.Upper) return line;
  }
  return lines.back();
}

// Appends a whole number in plain decimal digits.
void AppendNumber(std::int32_t number);

// The mean result of the die.
constexpr double MeanOf(const Die& die) { return die.Lowest + (die.Sides - 1) / 2.0; }

// Label, then the die's outcome text, then After; the outcome's base value.
struct Pick {
  std::string_view Label;
  Die Dice;
  std::span<const Outcome> Outcomes;
  std::string_view After = {};
};
void RunPick(const Pick& rule);
double MeanOfPick(const Pick& rule);

// Before, the drawn count, After; base value Base + count x Each.
struct Counted {
  std::string_view Before;
  Die Dice;
  std::string_view After;
  double Each;
  double Base = 0;
};
void RunCounted(const Counted& rule);
double MeanOfCounted(const Counted& rule);

// A line of a table decided by the row roll: its text, then a count drawn
// with Dice, priced Each.
struct RowRollCount {
  std::int32_t Upper;
  std::string_view Text;
  Die Dice;
  double Each;
};
void RunRowRollCount(std::span<const RowRollCount> lines);

// The mean of meanAt(roll) over the row rolls lowRoll..highRoll within 1..100,
// each equally likely; 0 when none is left.
template <typename MeanAt>
double MeanOverRowRolls(int lowRoll, int highRoll, MeanAt meanAt) {
  lowRoll = std::max(lowRoll, 1);
  highRoll = std::min(highRoll, 100);
  if (lowRoll > highRoll) return 0;
  double sum = 0;
  for (int roll = lowRoll; roll <= highRoll; ++roll) sum += meanAt(roll);
  return sum / (highRoll - lowRoll + 1);
}

// The mean over the row rolls lowRoll..highRoll, each equally likely.
double MeanOfRowRollCount(std::span<const RowRollCount> lines, int lowRoll, int highRoll);

// True when every line's die names what it decides.
constexpr bool DiceNamed(std::span<const RowRollCount> lines) {
  for (const RowRollCount& line : lines) {
    if (!line.Dice.Named()) return false;
  }
  return true;
}

// Handlers made from a rule, checked when compiled: every roll of the die has
// its line, and every die names what it decides.
template <const Pick& rule>
constexpr Refinement PickRefinement() {
  static_assert(CoversRolls(rule.Outcomes, rule.Dice.Lowest, rule.Dice.Highest()));
  static_assert(rule.Dice.Named());
  return {[] { RunPick(rule); }, [](int, int) { return MeanOfPick(rule); }};
}

template <const Counted& rule>
constexpr Refinement CountedRefinement() {
  static_assert(rule.Dice.Named());
  return {[] { RunCounted(rule); }, [](int, int) { return MeanOfCounted(rule); }};
}

template <const auto& lines>
constexpr Refinement RowRollCountRefinement() {
  static_assert(CoversRolls(std::span<const RowRollCount>(lines), 1, 100));
  static_assert(DiceNamed(lines));
  return {[] { RunRowRollCount(lines); },
          [](int lowRoll, int highRoll) { return MeanOfRowRollCount(lines, lowRoll, highRoll); }};
}

}  // namespace quorvane::generation::refinements
