#pragma once
// The dice: the one place that draws random numbers. MT19937 with the
// multiply-and-reject draw, so a seed gives the same treasure on every build.
// Tests can put a script of die results in the generator's place.

#include <cstdint>
#include <deque>
#include <optional>

namespace quorvane::generation {

extern std::int16_t LastRoll;

// The seed for the next SeedGenerator; none means the time of day.
extern std::optional<std::uint32_t> SeedSetting;

// Seeds the dice; returns the seed used, so that a run can be made again.
std::uint32_t SeedGenerator();

// A uniform whole number from 0 to n-1, n at least 1.
std::int32_t Roll(std::int32_t n);

// LastRoll := Roll(100) + 1.
void RollPercent();

// Scripted dice: while the script holds results, Roll(n) returns the next one
// (which must lie in 0 to n-1) instead of drawing. RollPercent takes d100
// results, so a scripted d100 of 57 is the value 56.
void ScriptRolls(std::initializer_list<std::int32_t> results);
void ScriptPercent(std::initializer_list<int> percents);
// Results still unused; a test that scripts exactly its draws expects 0.
std::size_t ScriptedRollsLeft();
void ClearScript();

// How many numbers Roll has given since the last ClearScript, scripted or drawn.
std::uint64_t RollsDrawn();

}  // namespace quorvane::generation
