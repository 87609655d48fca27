// Code -7: a spell scroll. The row roll that chose the row decides how many
// spells it holds and which levels can occur; then the caster class is drawn.

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "generation/item.hpp"
#include "generation/refinements/handlers.hpp"
#include "generation/refinements/rules.hpp"

namespace quorvane::generation::refinements {
namespace {

// The levels for arcane casters and, where the scroll may be divine, for
// divine ones: a d100 of 1 to 30 takes the divine range.
struct ScrollLevels {
  Die Arcane;
  std::optional<Die> Divine;
};

// A die for the spells' level.
constexpr Die SpellLevels(std::int32_t lowest, std::int32_t highest) {
  return Between(lowest, highest).For(RollFor::Level);
}

constexpr ScrollLevels ArcaneOnly(Die levels) { return {levels, std::nullopt}; }

constexpr ScrollLevels Variant1{SpellLevels(2, 9), SpellLevels(2, 7)};
constexpr ScrollLevels Variant2{SpellLevels(1, 8), SpellLevels(1, 6)};
constexpr ScrollLevels Variant3{SpellLevels(3, 8), SpellLevels(3, 6)};
constexpr ScrollLevels Variant4{SpellLevels(4, 9), SpellLevels(4, 7)};

struct ScrollLine {
  std::int32_t Upper;  // of the row roll
  int SpellCount;
  ScrollLevels Levels;
};

// clang-format off
constexpr ScrollLine ScrollLines[] = {
    {10,  1, ArcaneOnly(SpellLevels(1, 4))},
    {16,  1, ArcaneOnly(SpellLevels(1, 6))},
    {19,  1, Variant1},
    {24,  2, ArcaneOnly(SpellLevels(1, 4))},
    {27,  2, Variant2},
    {32,  3, ArcaneOnly(SpellLevels(1, 4))},
    {35,  3, Variant1},
    {39,  4, ArcaneOnly(SpellLevels(1, 6))},
    {42,  4, Variant2},
    {46,  5, ArcaneOnly(SpellLevels(1, 6))},
    {49,  5, Variant2},
    {52,  6, ArcaneOnly(SpellLevels(1, 6))},
    {54,  6, Variant3},
    {57,  7, ArcaneOnly(SpellLevels(1, 8))},
    {59,  7, ArcaneOnly(SpellLevels(2, 9))},
    {100, 7, Variant4},  // every row roll of 60 and more
};
// clang-format on
static_assert(CoversRolls(std::span<const ScrollLine>(ScrollLines), 1, 100));

constexpr int DivineChance = 30;  // in 100

void RunSpellScroll() {
  const ScrollLine& line = LineOfRoll(std::span<const ScrollLine>(ScrollLines), LastRoll);
  bool divine = false;
  if (line.Levels.Divine) {
    RollPercent(RollFor::Class);
    divine = LastRoll <= DivineChance;
  }
  const std::int32_t level = ThrowDie(divine ? *line.Levels.Divine : line.Levels.Arcane);
  RollPercent(RollFor::Class);  // the class within the group
  std::string_view caster;
  if (divine) {
    caster = LastRoll <= 25 ? " (Druid Level " : " (Cleric Level ";
  } else {
    caster = LastRoll <= 10 ? " (Illusionist Level " : " (Magic-User Level ";
  }
  // One append: whatever passes 80 characters goes, the parenthesis first.
  char text[32];
  char* end = std::copy(caster.begin(), caster.end(), text);
  end = std::to_chars(end, text + sizeof text - 1, level).ptr;
  *end++ = ')';
  AppendToItemLine(std::string_view(text, static_cast<std::size_t>(end - text)));
  ItemValue = line.SpellCount * level * level * level;
}

double MeanOfCubes(const Die& die) {
  double sum = 0;
  for (std::int32_t level = die.Lowest; level <= die.Highest(); ++level) sum += level * level * level;
  return sum / die.Sides;
}

double MeanOfSpellScroll(int lowRoll, int highRoll) {
  return MeanOverRowRolls(lowRoll, highRoll, [](int roll) {
    const ScrollLine& line = LineOfRoll(std::span<const ScrollLine>(ScrollLines), roll);
    const ScrollLevels& levels = line.Levels;
    const double cubes =
        levels.Divine
            ? (DivineChance * MeanOfCubes(*levels.Divine) + (100 - DivineChance) * MeanOfCubes(levels.Arcane)) / 100
            : MeanOfCubes(levels.Arcane);
    return line.SpellCount * cubes;
  });
}

}  // namespace

constinit const Refinement SpellScroll{RunSpellScroll, MeanOfSpellScroll};

}  // namespace quorvane::generation::refinements
