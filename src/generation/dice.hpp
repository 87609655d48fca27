#pragma once
// The dice: the one place that draws random numbers. MT19937 with the
// multiply-and-reject draw, so a seed gives the same treasure on every build.
// Tests can put a script of die results in the generator's place, and a record
// can be kept of every draw and what it decided (--explain).

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvane::generation {

extern std::int16_t LastRoll;

// The seed for the next SeedGenerator; none means the time of day.
extern std::optional<std::uint32_t> SeedSetting;

// Seeds the dice; returns the seed used, so that a run can be made again.
std::uint32_t SeedGenerator();

// What a die decides, so that a record of the draws can say why each was made.
// Unnamed is no word: every die the program throws names one of the others.
enum class RollFor : std::uint8_t {
  Unnamed,
  Category,
  Table,
  Row,
  Charges,
  Kind,
  Bonus,
  Count,
  Level,
  Class,
  Power,
  Limit,
  Range,
  Times,
  Size,
};
inline constexpr int RollForCount = static_cast<int>(RollFor::Size) + 1;

// The word of the reports: "category", "table", ...; "" for Unnamed.
std::string_view RollForName(RollFor what);

// A uniform whole number from 0 to n-1, n at least 1; what says what it decides.
std::int32_t Roll(std::int32_t n, RollFor what);

// LastRoll := Roll(100) + 1.
void RollPercent(RollFor what);

// One draw as a die shows it: a Die-sided die (Roll's n) that came up Face,
// 1 to Die (Roll's result + 1).
struct RollRecord {
  std::int32_t Die = 0;
  std::int32_t Face = 0;
  RollFor For = RollFor::Unnamed;
  friend bool operator==(const RollRecord&, const RollRecord&) = default;
};

// While a record is given, every draw, scripted or not, is appended to it in
// the order drawn; nullptr stops recording. The caller owns and empties it.
void RecordRolls(std::vector<RollRecord>* record);
// The draws recorded so far; empty when nothing records.
std::span<const RollRecord> RecordedRolls();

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
