/*
 * Carries out the rules that handlers share and works out their exact means. A run throws the
 * rule's die, appends to the item line and sets ItemValue. The matching mean reads the same rule
 * without a throw, so a change to the pricing in one must be made in the other.
 */
#include "generation/refinements/rules.hpp"

#include <charconv>
#include <string>

#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "generation/item.hpp"

namespace quorvane::generation::refinements {

std::int32_t ThrowDie(const Die& die) {
  const std::int32_t result = Roll(die.Sides, die.What) + die.Lowest;
  if (die.KeepsRoll) LastRoll = static_cast<std::int16_t>(result);
  return result;
}

void AppendNumber(std::int32_t number) {
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  AppendToItemLine(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void RunPick(const Pick& rule) {
  AppendToItemLine(rule.Label);
  const Outcome& outcome = LineOfRoll(rule.Outcomes, ThrowDie(rule.Dice));
  AppendToItemLine(outcome.Text);
  AppendToItemLine(rule.After);
  ItemValue = outcome.Value;
}

double MeanOfPick(const Pick& rule) {
  double sum = 0;
  // Each face is looked up singly, so an outcome weighs as many rolls as it spans: one with Upper
  // 5 after one with Upper 2 counts three times.
  for (std::int32_t roll = rule.Dice.Lowest; roll <= rule.Dice.Highest(); ++roll) {
    sum += LineOfRoll(rule.Outcomes, roll).Value;
  }
  return sum / rule.Dice.Sides;
}

void RunCounted(const Counted& rule) {
  AppendToItemLine(rule.Before);
  const std::int32_t count = ThrowDie(rule.Dice);
  AppendNumber(count);
  AppendToItemLine(rule.After);
  ItemValue = rule.Base + count * rule.Each;
}

double MeanOfCounted(const Counted& rule) { return rule.Base + MeanOf(rule.Dice) * rule.Each; }

void RunRowRollCount(std::span<const RowRollCount> lines) {
  // Must come before the throw: a die that keeps its roll would overwrite the row roll in
  // LastRoll.
  const RowRollCount& line = LineOfRoll(lines, LastRoll);
  const std::int32_t count = ThrowDie(line.Dice);
  AppendToItemLine(line.Text);
  AppendNumber(count);
  ItemValue = count * line.Each;
}

double MeanOfRowRollCount(std::span<const RowRollCount> lines, int lowRoll, int highRoll) {
  return MeanOverRowRolls(lowRoll, highRoll, [lines](int roll) {
    const RowRollCount& line = LineOfRoll(lines, roll);
    return MeanOf(line.Dice) * line.Each;
  });
}

}  // namespace quorvane::generation::refinements
