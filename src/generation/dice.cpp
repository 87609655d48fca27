/*
 * Keeps the generator's state and the slow paths behind the inline draws. A draw normally takes
 * the next word of Engine's block, and MakeBlock refills the block once it is used up. When Detour
 * is set, draws go through RollByDetour instead, which counts, scripts or records them. Detour is
 * derived from Dry, Script and Record, so whatever changes one of these must call UpdateDetour
 * afterwards. All of it is global state without a lock.
 */
#include "generation/dice.hpp"

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>

namespace quorvane::generation {

std::int16_t LastRoll = 0;
std::optional<std::uint32_t> SeedSetting;

namespace dice_detail {

// Seeded at compile time, so even a draw during static initialisation finds a valid state.
constinit Mt19937 Engine = [] {
  Mt19937 engine;
  engine.Seed(DefaultSeed);
  return engine;
}();
bool Detour = false;
std::uint64_t Drawn = 0;
std::vector<RollRecord>* Record = nullptr;
std::uint64_t DryDraws = 0;
bool Dry = false;

namespace {

constexpr int Shift = 397;  // the state word that each new word mixes in
constexpr std::uint32_t UpperBit = 0x80000000u;
constexpr std::uint32_t LowerBits = 0x7fffffffu;
constexpr std::uint32_t TwistMatrix = 0x9908b0dfu;

std::deque<std::int32_t> Script;

// Indexed by the value of RollFor, so the order must match the enum.
constexpr std::string_view RollForNames[RollForCount] = {
    "",      "category", "table", "row",   "charges", "kind",  "bonus", "count",
    "level", "class",    "power", "limit", "range",   "times", "size",
};
static_assert([] {
  for (const std::string_view name : RollForNames) {
    if (name.size() > RollForNameMax) return false;
  }
  return true;
}());

// The detour is taken while a script, a record or a dry trial needs to see every draw.
void UpdateDetour() { Detour = Dry || !Script.empty() || Record != nullptr; }

constexpr std::uint32_t Twisted(std::uint32_t word, std::uint32_t next, std::uint32_t far) {
  const std::uint32_t joined = (word & UpperBit) | (next & LowerBits);
  // An odd word makes the mask all ones and an even one zero, which applies TwistMatrix without a
  // branch in the vectorised loops.
  return far ^ (joined >> 1) ^ ((0u - (joined & 1u)) & TwistMatrix);
}

constexpr std::uint32_t Tempered(std::uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  return y ^ (y >> 18);
}

}  // namespace

// Made for the processor it runs on: the loops vectorise four times wider with AVX2.
[[gnu::target_clones("avx2", "default")]] void MakeBlock() {
  std::uint32_t* const s = Engine.State;
  // Three loops, so that no index wraps and each loop reads only words it has
  // not yet replaced, or replaced at least 227 words before.
  for (int i = 0; i < StateSize - Shift; ++i) s[i] = Twisted(s[i], s[i + 1], s[i + Shift]);
  for (int i = StateSize - Shift; i < StateSize - 1; ++i) s[i] = Twisted(s[i], s[i + 1], s[i + Shift - StateSize]);
  // The last word's successor is s[0], already replaced in this block, as the recurrence requires.
  s[StateSize - 1] = Twisted(s[StateSize - 1], s[0], s[Shift - 1]);
  for (int i = 0; i < StateSize; ++i) Engine.Outputs[i] = Tempered(s[i]);
  Engine.Next = 0;
}

std::int32_t RollAgainWhileUneven(std::uint32_t n, std::uint64_t product) {
  // For n = 100 this is 96: a low word of 0 to 95 is drawn again, while 96 to 99, also sent here
  // by DrawFromEngine, stand.
  const std::uint32_t threshold = (0u - n) % n;  // 2^32 mod n
  while (static_cast<std::uint32_t>(product) < threshold) product = std::uint64_t{EngineOutput()} * n;
  return static_cast<std::int32_t>(product >> 32);
}

std::int32_t RollByDetour(std::int32_t n, RollFor what) {
  if (Dry) {
    ++DryDraws;
    return 0;
  }
  ++Drawn;
  std::int32_t result = 0;
  if (!Script.empty()) {
    result = Script.front();
    Script.pop_front();
    // Done before the range check, so the detour is right even when the throw follows; after the
    // last result, draws return to the engine.
    UpdateDetour();
    if (result < 0 || result >= n) {
      throw std::logic_error("scripted roll " + std::to_string(result) + " outside 0.." + std::to_string(n - 1));
    }
  } else {
    result = DrawFromEngine(n);
  }
  if (Record != nullptr) Record->push_back({n, result + 1, what});
  return result;
}

}  // namespace dice_detail

using namespace dice_detail;

std::string_view RollForName(RollFor what) { return RollForNames[static_cast<std::size_t>(what)]; }

std::uint32_t TimeOfDaySeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  // Folds the high half in, as the low 32 bits alone repeat about every 72 minutes.
  return static_cast<std::uint32_t>(micros ^ (micros >> 32));
}

std::uint32_t SeedGenerator() {
  const std::uint32_t seed = SeedSetting ? *SeedSetting : TimeOfDaySeed();
  // Also discards what is left of the current block.
  Engine.Seed(seed);
  return seed;
}

void ScriptRolls(std::initializer_list<std::int32_t> results) {
  Script.insert(Script.end(), results);
  UpdateDetour();
}

void ScriptPercent(std::initializer_list<int> percents) {
  // RollPercent adds the 1 back; a percent of 0 becomes -1, which RollByDetour refuses when it is
  // drawn.
  for (const int p : percents) Script.push_back(p - 1);
  UpdateDetour();
}

std::size_t ScriptedRollsLeft() { return Script.size(); }

void ClearScript() {
  Script.clear();
  UpdateDetour();
  Drawn = 0;
}

void RecordRolls(std::vector<RollRecord>* record) {
  // Only the pointer is kept, so the vector must outlive the recording.
  Record = record;
  UpdateDetour();
}

std::uint64_t RollsDrawn() { return Drawn; }

DryDice::DryDice() {
  // Dry is a flag, not a depth: an inner object's end would also end the outer trial.
  if (Dry) throw std::logic_error("dry dice within dry dice");
  Dry = true;
  DryDraws = 0;
  UpdateDetour();
}

DryDice::~DryDice() {
  Dry = false;
  DryDraws = 0;
  // Recomputed, not cleared, since a script or record may still need the detour.
  UpdateDetour();
}

std::uint64_t DryDice::Drawn() const { return DryDraws; }

}  // namespace quorvane::generation
