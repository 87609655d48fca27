#include "generation/dice.hpp"

#include <chrono>
#include <random>
#include <stdexcept>
#include <string>

namespace quorvane::generation {

std::int16_t LastRoll = 0;
std::optional<std::uint32_t> SeedSetting;

namespace {

std::mt19937 Engine;
std::deque<std::int32_t> Script;
std::uint64_t Drawn = 0;
std::vector<RollRecord>* Record = nullptr;
// True while a script or a record needs to see every draw: the one branch off
// the usual path.
bool Detour = false;

constexpr std::string_view RollForNames[RollForCount] = {
    "",      "category", "table", "row",   "charges", "kind",  "bonus", "count",
    "level", "class",    "power", "limit", "range",   "times", "size",
};

void UpdateDetour() { Detour = !Script.empty() || Record != nullptr; }

std::int32_t DrawFromEngine(std::int32_t n) {
  const auto range = static_cast<std::uint32_t>(n);
  std::uint32_t x = static_cast<std::uint32_t>(Engine());
  std::uint64_t m = std::uint64_t{x} * range;
  auto low = static_cast<std::uint32_t>(m);
  if (low < range) {
    const std::uint32_t threshold = (0u - range) % range;  // 2^32 mod n
    while (low < threshold) {
      x = static_cast<std::uint32_t>(Engine());
      m = std::uint64_t{x} * range;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::int32_t>(m >> 32);
}

std::int32_t RollByDetour(std::int32_t n, RollFor what) {
  std::int32_t result = 0;
  if (!Script.empty()) {
    result = Script.front();
    Script.pop_front();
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

}  // namespace

std::string_view RollForName(RollFor what) { return RollForNames[static_cast<std::size_t>(what)]; }

std::uint32_t SeedGenerator() {
  std::uint32_t seed = 0;
  if (SeedSetting) {
    seed = *SeedSetting;
  } else {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    seed = static_cast<std::uint32_t>(micros ^ (micros >> 32));
  }
  Engine.seed(seed);
  return seed;
}

std::int32_t Roll(std::int32_t n, RollFor what) {
  ++Drawn;
  if (Detour) [[unlikely]]
    return RollByDetour(n, what);
  return DrawFromEngine(n);
}

void RollPercent(RollFor what) { LastRoll = static_cast<std::int16_t>(Roll(100, what) + 1); }

void ScriptRolls(std::initializer_list<std::int32_t> results) {
  Script.insert(Script.end(), results);
  UpdateDetour();
}

void ScriptPercent(std::initializer_list<int> percents) {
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
  Record = record;
  UpdateDetour();
}

std::span<const RollRecord> RecordedRolls() {
  if (Record == nullptr) return {};
  return *Record;
}

std::uint64_t RollsDrawn() { return Drawn; }

}  // namespace quorvane::generation
