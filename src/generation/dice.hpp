#pragma once
// The dice: the one place that draws random numbers. MT19937 with the
// multiply-and-reject draw, so a seed gives the same treasure on every build.
// Tests can put a script of die results in the generator's place, and a record
// can be kept of every draw and what it decided (--explain).
//
// Roll is inline and its usual path is a few instructions: the engine hands out
// a block of outputs made 624 at a time. Anything that must see or replace the
// draws (the test script, the record) turns on the detour, the one branch off
// that path; what a die decides is passed along only to the detour, so naming
// it costs the usual path nothing.

#include <cstdint>
#include <initializer_list>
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

// A seed from the time of day, as SeedGenerator takes without SeedSetting.
std::uint32_t TimeOfDaySeed();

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

// The word of the reports: "category", "table", ...; "" for Unnamed. No word is
// longer than RollForNameMax, so that a report can size its room for them.
std::string_view RollForName(RollFor what);
inline constexpr std::size_t RollForNameMax = 16;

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

// While one lasts, every draw gives 0 and is only counted: the engine, the
// script and the record are left as they are. For trying an item's steps to
// see whether they draw at all (the run plan).
class DryDice {
 public:
  DryDice();
  ~DryDice();
  DryDice(const DryDice&) = delete;
  DryDice& operator=(const DryDice&) = delete;
  // The draws made since it began.
  std::uint64_t Drawn() const;
};

namespace dice_detail {

// MT19937 (32-bit, the standard parameters), its state twisted a whole block
// at a time and the block's tempered outputs kept to be handed out in order:
// the same sequence as std::mt19937, with loops the compiler can vectorise.
inline constexpr int StateSize = 624;

struct Mt19937 {
  // The standard one-number seeding; a block is made at the first draw.
  constexpr void Seed(std::uint32_t seed) {
    State[0] = seed;
    for (int i = 1; i < StateSize; ++i) {
      const std::uint32_t previous = State[i - 1];
      State[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
    }
    Next = StateSize;
  }
  std::uint32_t Outputs[StateSize] = {};
  std::uint32_t State[StateSize] = {};
  int Next = StateSize;  // the next output to hand out; StateSize: make a block first
};

// The standard engine's default seed, for draws before SeedGenerator.
inline constexpr std::uint32_t DefaultSeed = 5489;

extern Mt19937 Engine;
// True while something takes the engine's place or watches the draws.
extern bool Detour;
extern std::uint64_t Drawn;
extern std::vector<RollRecord>* Record;  // RecordRolls's record, or none
extern std::uint64_t DryDraws;           // while a DryDice lasts; otherwise 0
extern bool Dry;

void MakeBlock();
std::int32_t RollByDetour(std::int32_t n, RollFor what);
std::int32_t RollAgainWhileUneven(std::uint32_t n, std::uint64_t product);

}  // namespace dice_detail

// The draws recorded so far; empty when nothing records.
inline std::span<const RollRecord> RecordedRolls() {
  if (dice_detail::Record == nullptr) return {};
  return *dice_detail::Record;
}

// The engine's next 32-bit output.
inline std::uint32_t EngineOutput() {
  using namespace dice_detail;
  if (Engine.Next == StateSize) [[unlikely]]
    MakeBlock();
  return Engine.Outputs[Engine.Next++];
}

// A uniform draw from the engine, 0 to n-1, seen by nothing.
inline std::int32_t DrawFromEngine(std::int32_t n) {
  const auto range = static_cast<std::uint32_t>(n);
  const std::uint64_t product = std::uint64_t{EngineOutput()} * range;
  // A low word below n may be one of the 2^32 mod n that make the draw uneven.
  if (static_cast<std::uint32_t>(product) < range) [[unlikely]]
    return dice_detail::RollAgainWhileUneven(range, product);
  return static_cast<std::int32_t>(product >> 32);
}

// A uniform whole number from 0 to n-1, n at least 1; what says what it decides.
inline std::int32_t Roll(std::int32_t n, RollFor what) {
  using namespace dice_detail;
  if (Detour) [[unlikely]]
    return RollByDetour(n, what);
  ++Drawn;
  return DrawFromEngine(n);
}

// LastRoll := Roll(100) + 1.
inline void RollPercent(RollFor what) { LastRoll = static_cast<std::int16_t>(Roll(100, what) + 1); }

// Whether the detour is on: something takes the engine's place or watches the draws.
inline bool DrawsDetoured() { return dice_detail::Detour; }

// How the item steps throw their dice (generation/item_steps.hpp). RollingDice
// is Roll. EngineDice draws from the engine without asking for the detour: for
// a run that found it off at its start, as nothing during a run turns it on.
struct RollingDice {
  std::int32_t Roll(std::int32_t n, RollFor what) { return generation::Roll(n, what); }
};
// It holds the engine's place and its count of draws while it lasts (in
// registers, where its draws are inlined), and hands them back when it ends:
// nothing else may draw while one lasts.
class EngineDice {
 public:
  EngineDice() : next_(dice_detail::Engine.Next) {}
  ~EngineDice() {
    dice_detail::Engine.Next = next_;
    dice_detail::Drawn += drawn_;
  }
  EngineDice(const EngineDice&) = delete;
  EngineDice& operator=(const EngineDice&) = delete;

  // As DrawFromEngine.
  std::int32_t Roll(std::int32_t n, RollFor) {
    using namespace dice_detail;
    ++drawn_;
    if (next_ == StateSize) [[unlikely]] {
      MakeBlock();
      next_ = 0;
    }
    const auto range = static_cast<std::uint32_t>(n);
    const std::uint64_t product = std::uint64_t{Engine.Outputs[next_++]} * range;
    if (static_cast<std::uint32_t>(product) < range) [[unlikely]] {
      // Through the engine's own place (the dice's place is no address, so that it stays in a register).
      Engine.Next = next_;
      const std::int32_t result = RollAgainWhileUneven(range, product);
      next_ = Engine.Next;
      return result;
    }
    return static_cast<std::int32_t>(product >> 32);
  }

 private:
  int next_;
  std::uint64_t drawn_ = 0;
};
// RecordingDice is EngineDice that also keeps the record of the draws, as the
// detour would: for a run whose detour is on only for that record (--explain).
class RecordingDice {
 public:
  std::int32_t Roll(std::int32_t n, RollFor what) {
    const std::int32_t result = dice_.Roll(n, what);
    dice_detail::Record->push_back({n, result + 1, what});
    return result;
  }

 private:
  EngineDice dice_;
};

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
