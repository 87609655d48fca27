// The dice: the engine and its seeding, the uniform draw, the d100 and the
// scripted results that take the engine's place in tests.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "generation/dice.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using generation::RollFor;

// The engine's draws, whatever the die decides.
std::int32_t Roll(std::int32_t n) { return generation::Roll(n, RollFor::Count); }
void RollPercent() { generation::RollPercent(RollFor::Count); }

class DiceTest : public testing::Fresh {};

// The draw a seed must give on every build, written out from the engine's
// outputs: take the high word of x*n, and redraw while the low word falls in
// the 2^32 mod n values that would make the draw uneven.
std::uint32_t ReferenceRoll(std::mt19937& engine, std::uint32_t n) {
  const std::uint64_t span = std::uint64_t{1} << 32;
  const auto unevenLows = static_cast<std::uint32_t>(span % n);
  for (;;) {
    const std::uint64_t product = std::uint64_t{engine()} * n;
    if (static_cast<std::uint32_t>(product & 0xFFFFFFFFu) >= unevenLows)
      return static_cast<std::uint32_t>(product >> 32);
  }
}

// A power of two never rejects, so Roll(2^30) shows the top 30 bits of one output.
constexpr std::int32_t TopThirtyBits = 1 << 30;

TEST_F(DiceTest, SeedGivesTheKnownEngineOutputs) {
  testing::Seed(5489);
  EXPECT_EQ(Roll(TopThirtyBits), static_cast<std::int32_t>(3499211612u >> 2));

  // The default seed is 5489: output 10,000 is a known value.
  testing::Seed(5489);
  for (int i = 1; i < 10000; ++i) ASSERT_EQ(Roll(1), 0);
  EXPECT_EQ(Roll(TopThirtyBits), static_cast<std::int32_t>(4123659995u >> 2));
}

TEST_F(DiceTest, EngineIsTheStandardMt19937AcrossManyBlocks) {
  // The engine makes its outputs 624 at a time: check whole 32-bit outputs
  // over several blocks, seeds at both ends of the range among them.
  for (const std::uint32_t seed : {0u, 1u, 2u, 5489u, 123456789u, 2147483648u, 4294967295u}) {
    testing::Seed(seed);
    std::mt19937 reference(seed);
    for (int i = 0; i < 5 * 624 + 7; ++i) {
      ASSERT_EQ(generation::EngineOutput(), reference()) << "seed " << seed << ", output " << i + 1;
    }
  }
}

TEST_F(DiceTest, DrawsBeforeSeedingUseTheStandardDefaultSeed) {
  generation::dice_detail::Engine.Seed(generation::dice_detail::DefaultSeed);
  std::mt19937 reference;
  for (int i = 0; i < 700; ++i) ASSERT_EQ(generation::EngineOutput(), reference());
}

TEST_F(DiceTest, RollFollowsTheReferenceDrawForEverySeedAndRange) {
  // 1610612737 = 3 * 2^29 + 1 rejects about one draw in four, so the redraw
  // loop's use of the engine is checked as well.
  const std::vector<std::uint32_t> seeds = {0, 1, 7, 5489, 4294967295u};
  const std::vector<std::int32_t> ranges = {1, 6, 100, 1000, 32767, 1610612737};
  for (const std::uint32_t seed : seeds) {
    for (const std::int32_t n : ranges) {
      testing::Seed(seed);
      std::mt19937 reference(seed);
      for (int i = 0; i < 2000; ++i) {
        const std::int32_t got = Roll(n);
        ASSERT_EQ(got, static_cast<std::int32_t>(ReferenceRoll(reference, static_cast<std::uint32_t>(n))))
            << "seed " << seed << ", Roll(" << n << "), draw " << i + 1;
      }
    }
  }
}

TEST_F(DiceTest, RangesMixedInOneStreamStayInStep) {
  testing::Seed(12345);
  std::mt19937 reference(12345);
  const std::vector<std::int32_t> ranges = {100, 6, 1000, 1, 20, 10, 1610612737, 100};
  for (int round = 0; round < 500; ++round) {
    for (const std::int32_t n : ranges) {
      ASSERT_EQ(Roll(n), static_cast<std::int32_t>(ReferenceRoll(reference, static_cast<std::uint32_t>(n))))
          << "round " << round << ", Roll(" << n << ")";
    }
  }
}

TEST_F(DiceTest, RollPercentSetsLastRollFromOneToHundred) {
  testing::Seed(99);
  std::mt19937 reference(99);
  bool sawOne = false;
  bool sawHundred = false;
  for (int i = 0; i < 5000; ++i) {
    RollPercent();
    ASSERT_EQ(generation::LastRoll, static_cast<std::int16_t>(ReferenceRoll(reference, 100) + 1));
    ASSERT_GE(generation::LastRoll, 1);
    ASSERT_LE(generation::LastRoll, 100);
    sawOne = sawOne || generation::LastRoll == 1;
    sawHundred = sawHundred || generation::LastRoll == 100;
  }
  EXPECT_TRUE(sawOne);
  EXPECT_TRUE(sawHundred);
}

TEST_F(DiceTest, ScriptedResultsComeFirstAndLeaveTheEngineAlone) {
  testing::Seed(7);
  std::mt19937 reference(7);
  generation::ScriptRolls({3, 0});
  generation::ScriptPercent({57, 100});
  EXPECT_EQ(generation::ScriptedRollsLeft(), 4u);

  EXPECT_EQ(Roll(6), 3);
  EXPECT_EQ(Roll(1), 0);
  RollPercent();
  EXPECT_EQ(generation::LastRoll, 57);
  RollPercent();
  EXPECT_EQ(generation::LastRoll, 100);
  EXPECT_EQ(generation::ScriptedRollsLeft(), 0u);

  // The script used no engine output: the stream goes on from its first one.
  EXPECT_EQ(Roll(1000), static_cast<std::int32_t>(ReferenceRoll(reference, 1000)));
  EXPECT_EQ(generation::RollsDrawn(), 5u);

  // A script given after draws from the engine comes first again, then the engine goes on.
  generation::ScriptRolls({2});
  EXPECT_EQ(Roll(6), 2);
  EXPECT_EQ(Roll(1000), static_cast<std::int32_t>(ReferenceRoll(reference, 1000)));
  EXPECT_EQ(generation::RollsDrawn(), 7u);
}

TEST_F(DiceTest, StartsAMomentApartDrawDifferently) {
  // Without a seed the clock seeds the engine; its fast-changing low bits must
  // count, or every start within a second (or an hour) gave the same treasure.
  const auto clockSeeded = [] {
    generation::SeedGenerator();
    return std::vector<std::int32_t>{Roll(TopThirtyBits), Roll(TopThirtyBits)};
  };
  const std::vector<std::int32_t> first = clockSeeded();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_NE(clockSeeded(), first);
}

TEST_F(DiceTest, ScriptedResultOutsideTheRangeIsRefused) {
  generation::ScriptRolls({6});
  EXPECT_THROW(Roll(6), std::logic_error);
  generation::ScriptRolls({-1});
  EXPECT_THROW(Roll(6), std::logic_error);
}

}  // namespace
}  // namespace quorvane
