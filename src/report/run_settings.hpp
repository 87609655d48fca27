#pragma once
// What one report run is asked for, as one value: the menu and the command line
// each make one, and a run takes it as an argument. Each default is named once,
// here; the help text and the menu read them from here.

#include <cstdint>
#include <optional>

#include "common/settings.hpp"
#include "report/formats.hpp"
#include "report/hoard.hpp"

namespace quorvane::report {

// The value modifier is a whole per cent everywhere it is kept or checked.
inline constexpr int DefaultModifierPercent = 100;
inline constexpr int LeastModifierPercent = 1;
inline constexpr int MostModifierPercent = 1000;

// The per cent a typed or given modifier stands for: rounded to the nearest whole
// number, halves away from zero; none when that is outside 1 to 1000.
std::optional<int> ModifierPercentOf(double percent);

// The value target must stay below this many gold pieces (option 13, --value).
inline constexpr double ValueTargetLimit = 30000000.0;

struct RunSettings {
  common::CategorySwitches Categories = common::AllCategoriesOn;  // options 1 to 8
  int ModifierPercent = DefaultModifierPercent;                   // option 11, 1 to 1000
  bool PrintValue = true;                                         // option 9: the "Gp. Value: " column
  // The run's target: a count of items (option 12) or a value in gold pieces
  // (option 13); the one not given is 0 to the stop rule.
  std::optional<std::int32_t> Count = std::nullopt;
  std::optional<double> Value = std::nullopt;
  const OutputFormat* Format = &TextFormat();
  bool Explain = false;  // every item with the dice it drew
  // The dice are seeded with it as the run starts; none: they go on where they are.
  std::optional<std::uint32_t> Seed = std::nullopt;
  // The hoard tools. A budget in whole gold pieces is a target of its own, in
  // place of a count or a value; the tolerance, in per cent of it, says how
  // close is close enough.
  std::optional<std::int32_t> Budget = std::nullopt;
  double TolerancePercent = DefaultTolerancePercent;
  int Shares = 0;      // the items dealt into 2 to 20 shares; 0: not split
  bool Group = false;  // alike items listed once
  // The most items the report may list: a run that has that many stops there,
  // before its target (the server's bound on a report). None: no bound.
  std::optional<std::int64_t> ItemLimit = std::nullopt;

  // The modifier as the item's value is multiplied by it (ValueModifier).
  double ValueModifier() const { return ModifierPercent / 100.0; }
  bool UsesHoardTools() const { return Budget || Shares != 0 || Group; }
};

}  // namespace quorvane::report
